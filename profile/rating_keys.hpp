// The rating keys the report can look up: each slot's prefix with the values the roll can
// give it, made by the compiler, so that no lookup composes a key and a string file can be
// checked against exactly what the program asks for.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "profile/profile_state.hpp"
#include "text/fixed_keys.hpp"
#include "text/string_table.hpp"

// The values from low to high, both included.
struct value_range {
    std::int32_t low = 0;
    std::int32_t high = -1;  // empty
};

// The values one slot is looked up with, in up to two ranges. The score slot is looked up by
// its prefix alone and the tenths slot not at all, so both have no range.
struct slot_values {
    std::array<value_range, 2> ranges{};
    std::size_t range_count = 0;
};

// Indexed by rating_slot. In the alternative mode dv reaches only 2 to 15 and the other
// slots as below or not at all, so these ranges cover every mode.
constexpr std::array<slot_values, rating_count> make_looked_up_values() {
    std::array<slot_values, rating_count> values{};
    const slot_values scale = {{{{0, 15}}}, 1};
    for (rating_slot slot : {slot_dr, slot_al, slot_dv, slot_st, slot_ld, slot_re, slot_tl}) {
        values[slot] = scale;
    }
    // Equal cd and id dice add 50 to cd, and then id is not looked up.
    values[slot_cd] = {{{{1, 20}, {51, 70}}}, 2};
    values[slot_id] = {{{{1, 20}}}, 1};
    return values;
}
inline constexpr std::array<slot_values, rating_count> looked_up_values = make_looked_up_values();

// The key of the score line: slot 0's prefix, never combined with a value.
inline constexpr std::string_view score_key = rating_prefixes[slot_score];

// The number of values in the ranges of `values`.
constexpr std::size_t value_count(const slot_values& values) {
    std::size_t count = 0;
    for (std::size_t r = 0; r < values.range_count; ++r) {
        count += static_cast<std::size_t>(values.ranges[r].high - values.ranges[r].low + 1);
    }
    return count;
}

// Where each slot's keys begin among all of them: behind the score key and those of the
// slots before it.
constexpr std::array<std::size_t, rating_count + 1> make_first_keys() {
    std::array<std::size_t, rating_count + 1> first{};
    first[0] = 1;
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        first[slot + 1] = first[slot] + value_count(looked_up_values[slot]);
    }
    return first;
}
inline constexpr std::array<std::size_t, rating_count + 1> first_key_of_slot = make_first_keys();

// Every key the report can look up: the score key, then each slot's prefix with each of its
// values; 173 of them.
inline constexpr std::size_t rating_key_count = first_key_of_slot[rating_count];

// A key with what a lookup compares of it. It holds no pointer, which the loader would have to
// relocate at every start.
struct made_key {
    std::array<char, 8> text{};  // a prefix of at most three characters, two digits and the end
    std::uint64_t head = 0;
    std::uint16_t tag = 0;
};

// The keys in the order of for_each_rating_key.
extern const std::array<made_key, rating_key_count> made_keys;

// The key of the score line, as a lookup takes it.
inline constexpr lookup_key score_lookup_key = make_lookup_key(score_key.data());

// Returns the key of `value` in table slot `slot` (dr7, dv0, cd51) from made_keys, as a lookup
// takes it. A value that looked_up_values does not list for the slot, which no roll gives,
// gives the key of the fallback texts, which a key without an entry shows too. Inline: ten
// lookups a profile start here.
inline lookup_key rating_key(rating_slot slot, std::int32_t value) {
    const slot_values& values = looked_up_values[slot];
    std::size_t at = first_key_of_slot[slot];
    for (std::size_t r = 0; r < values.range_count; ++r) {
        const value_range& range = values.ranges[r];
        if (value >= range.low && value <= range.high) {
            const made_key& key = made_keys[at + static_cast<std::size_t>(value - range.low)];
            return {key.text.data(), key.head, key.tag};
        }
        at += static_cast<std::size_t>(range.high - range.low + 1);
    }
    static constexpr lookup_key fallback = make_lookup_key(key_fallback);
    return fallback;
}

// Calls visit(key, context) once for every key the report can look up from the rating table,
// in slot order: the score key "spf" (slot 0's prefix alone), then cd1..cd20, cd51..cd70,
// id1..id20, dr0..dr15, al0..al15, dv0..dv15, st0..st15, ld0..ld15, re0..re15, tl0..tl15.
// The key is valid only during the call.
void for_each_rating_key(void (*visit)(const char* key, void* context), void* context);
