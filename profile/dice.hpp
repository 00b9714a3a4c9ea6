// The dice of a profile and the limit applied to its ratings.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "profile/profile_state.hpp"

// Seeds the dice's generator as srand(seed) seeds rand's: the draws that follow are the
// numbers rand would give after it. Dice that were never seeded draw as rand does unseeded,
// i.e. as after seed 1. Returns nothing on every road.
void seed_dice(unsigned seed);

// Returns the next raw draw, 0..RAND_MAX: the script's next one while the tests script the
// dice (current_profile.scripted_draw is set), otherwise the next number of rand's generator,
// drawn from the dice's own copy of it where the C library has random_r and by rand itself
// elsewhere. Inline: a profile throws 28 dice.
inline std::int32_t next_draw() {
    if (current_profile.scripted_draw != nullptr) {
        return current_profile.scripted_draw();
    }
#ifdef __GLIBC__
    dice_generator& dice = current_profile.dice;
    if (!dice.seeded) {
        seed_dice(1);  // as rand before any srand
    }
    std::int32_t number = 0;
    random_r(&dice.data, &number);
    return number;
#else
    return std::rand();
#endif
}

// Returns the face, 1..sides, that a die of `sides` sides, limited to 2..256, shows for the
// raw draw `draw`: (draw % 100000) * sides / 100000 + 1.
constexpr std::int32_t die_face(std::int32_t draw, std::int32_t sides) {
    if (sides < 2) {
        sides = 2;
    }
    if (sides > 256) {
        sides = 256;
    }
    const std::uint32_t remainder = static_cast<std::uint32_t>(draw) % 100000u;
    // The product stays below 100000 * 256, so it never overflows.
    return static_cast<std::int32_t>(remainder * static_cast<std::uint32_t>(sides) / 100000u) + 1;
}

// Throws one die of `sides` sides, limited to 2..256, with one draw. Returns 1..sides.
inline std::int32_t roll(std::int32_t sides) {
    return die_face(next_draw(), sides);
}

// Returns value limited to [low, high]; high when low is above high.
inline std::int32_t bound(std::int32_t value, std::int32_t low, std::int32_t high) {
    const std::int32_t t = value > low ? value : low;
    return t < high ? t : high;
}
