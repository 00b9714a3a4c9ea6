// The current profile: its code, its eleven ratings, and the generator of its dice.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "profile/dice_generator.hpp"

// Six characters, not a terminated string: a short -u value leaves zero characters.
constexpr std::size_t upp_length = 6;
using upp_code = std::array<char, upp_length>;

// Slots of the rating table, in the order the report shows 4 to 10.
enum rating_slot : std::size_t {
    slot_score = 0,   // composite score, whole part
    slot_tenths = 1,  // composite score, tenths
    slot_cd = 2,
    slot_id = 3,
    slot_dr = 4,
    slot_al = 5,
    slot_dv = 6,
    slot_st = 7,
    slot_ld = 8,
    slot_re = 9,
    slot_tl = 10,
};
constexpr std::size_t rating_count = 11;

// Each slot's value; its key prefix is the slot's, in rating_prefixes.
using rating_table = std::array<std::int32_t, rating_count>;

// The letters with which each slot's keys in the string file begin.
inline constexpr std::array<std::string_view, rating_count> rating_prefixes = {
    "spf", "spf", "cd", "id", "dr", "al", "dv", "st", "ld", "re", "tl"};

// The top of the scale on which every rating but cd and id lies, from 0.
constexpr std::int32_t scale_top = 15;

// cd and id are one die of this many sides each.
constexpr std::int32_t cd_id_sides = 20;

// Equal cd and id dice add this to cd and leave no id: a cd above it marks such a profile.
constexpr std::int32_t equal_dice_mark = 50;

struct profile_state {
    upp_code upp{};
    rating_table ratings{};
    dice_generator dice;
};

// The one instance, process-wide for the whole run.
inline constinit profile_state current_profile;
