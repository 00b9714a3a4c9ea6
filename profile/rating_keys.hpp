// The rating keys the report can look up: each slot's prefix with the values the roll can
// give it, so that a string file can be checked against exactly what the program asks for.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "profile/digits.hpp"
#include "profile/profile_state.hpp"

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

// The key of `r`, which sits in table slot `slot`: what compose_rating_key makes of its prefix
// and value. Returns a key made once for the whole run when the prefix is the slot's own and
// the value 0..99, which every rolled rating is; otherwise composes it into `key` and returns
// key.data(). Either stays valid while `key` does.
const char* rating_key(std::size_t slot, const rating& r, rating_key_buffer& key);

// Calls visit(key, context) once for every key the report can look up from the rating table,
// in slot order: the score key "spf" (slot 0's prefix alone), then cd1..cd20, cd51..cd70,
// id1..id20, dr0..dr15, al0..al15, dv0..dv15, st0..st15, ld0..ld15, re0..re15, tl0..tl15.
// The key is valid only during the call.
void for_each_rating_key(void (*visit)(const char* key, void* context), void* context);
