// The dice of a profile and the limit applied to its ratings.
#pragma once

#include <cstdint>

#include "profile/profile_state.hpp"

// Seeds the dice's generator as srand(seed) seeds rand's: the draws that follow are the
// numbers rand would give after it. Dice that were never seeded draw as rand does unseeded,
// i.e. as after seed 1. Returns nothing on every road.
void seed_dice(unsigned seed);

// Throws one die of `sides` sides, limited to 2..256, with one draw from
// current_profile.draw. Returns 1..sides. Inline: each roll knows its die, and 28 of them
// make a profile.
inline std::int32_t roll(std::int32_t sides) {
    if (sides < 2) {
        sides = 2;
    }
    if (sides > 256) {
        sides = 256;
    }
    const auto draw = static_cast<std::uint32_t>(current_profile.draw());
    const std::uint32_t remainder = draw % 100000u;
    return static_cast<std::int32_t>(remainder * static_cast<std::uint32_t>(sides) / 100000u) + 1;
}

// Returns value limited to [low, high]; high when low is above high.
inline std::int32_t bound(std::int32_t value, std::int32_t low, std::int32_t high) {
    const std::int32_t t = value > low ? value : low;
    return t < high ? t : high;
}
