// The rating keys the report can look up: each slot's prefix with the values the roll can
// give it, so that a string file can be checked against exactly what the program asks for.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "profile/digits.hpp"
#include "profile/profile_state.hpp"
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

// Room for the longest prefix and any value, as the report's own key buffer has.
using rating_key_buffer = std::array<char, sizeof(rating::key_prefix) + decimal_buffer_size>;

// Writes `prefix` followed by `value` in decimal, as the report composes a rating key
// (dr7, dv0, cd51), into `key` and returns key.data(). A prefix longer than seven characters
// is cut to seven.
const char* compose_rating_key(std::string_view prefix, std::int32_t value, rating_key_buffer& key);

// The rating keys of every slot's own prefix with the values 0..99, with what a lookup
// compares of them, made by the compiler: every rolled rating has one. They hold no pointers,
// which the loader would have to relocate at every start.
constexpr std::int32_t made_key_values = 100;
struct made_key {
    std::array<char, 8> text{};  // at most three characters, two digits and the terminator
    std::uint64_t head = 0;
    std::uint16_t tag = 0;
};
using slot_made_keys = std::array<made_key, made_key_values>;
extern const std::array<slot_made_keys, rating_count> made_keys;

// The prefixes as the rating table starts out: each slot's own, zero-padded, so that one
// comparison of eight bytes tells whether a rating still has it.
inline constexpr rating_table own_prefixes = make_rating_table();

// Whether `r` has the prefix of table slot `slot` (below rating_count) as the table starts
// out, which every rating of a roll keeps.
inline bool has_own_prefix(std::size_t slot, const rating& r) {
    return std::bit_cast<std::uint64_t>(r.key_prefix) ==
           std::bit_cast<std::uint64_t>(own_prefixes[slot].key_prefix);
}

// Composes the key of `r` in `room` and returns it as a lookup takes it.
lookup_key compose_lookup_key(const rating& r, rating_key_buffer& room);

// The key of `r`, which sits in table slot `slot`: what compose_rating_key makes of its prefix
// and value, as a lookup takes it. Returns a key of made_keys when the prefix is the slot's
// own and the value 0..99; otherwise composes it in `room`. Either stays valid while `room`
// does. Inline: ten lookups a profile start here.
inline lookup_key rating_key(std::size_t slot, const rating& r, rating_key_buffer& room) {
    if (slot < rating_count && r.value >= 0 && r.value < made_key_values &&
        has_own_prefix(slot, r)) {
        const made_key& key = made_keys[slot][static_cast<std::size_t>(r.value)];
        return {key.text.data(), key.head, key.tag};
    }
    return compose_lookup_key(r, room);
}

// The score line's key as a lookup takes it: slot 0's prefix alone, worked out by the compiler
// when the rating has the slot's own prefix, which every rolled one has.
inline lookup_key score_lookup_key(const rating& r) {
    static constexpr lookup_key own = make_lookup_key(score_key.data());
    if (has_own_prefix(slot_score, r)) {
        return own;
    }
    return make_lookup_key(r.key_prefix.data());
}

// Calls visit(key, context) once for every key the report can look up from the rating table,
// in slot order: the score key "spf" (slot 0's prefix alone), then cd1..cd20, cd51..cd70,
// id1..id20, dr0..dr15, al0..al15, dv0..dv15, st0..st15, ld0..ld15, re0..re15, tl0..tl15.
// The key is valid only during the call.
void for_each_rating_key(void (*visit)(const char* key, void* context), void* context);
