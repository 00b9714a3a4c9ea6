// The dice of a profile and the limit applied to its ratings.
#pragma once

#include <cstdint>

#include "profile/profile_state.hpp"

// Seeds the dice as srand(seed) seeds rand: the draws that follow are the numbers rand would
// give after it. The dice must be seeded before their first draw.
void seed_dice(unsigned seed);

// Returns the next raw draw, 0..RAND_MAX: the next number of rand's generator. Inline: a
// profile throws 28 dice.
inline std::int32_t next_draw() {
    return draw_from(current_profile.dice);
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
