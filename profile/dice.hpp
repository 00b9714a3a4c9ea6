// The dice of a profile and the limit applied to its ratings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_state.hpp"

// Seeds the dice's generator as srand(seed) seeds rand's: the draws that follow are the
// numbers rand would give after it. Dice that were never seeded draw as rand does unseeded,
// i.e. as after seed 1. Returns nothing on every road.
void seed_dice(unsigned seed);

// The most draws that one take_draws hands out.
constexpr std::size_t max_draws_at_once = 32;

// Fills current_profile.dice.ahead behind the numbers still waiting there, which move to its
// front, so that at least max_draws_at_once wait from `next` on; seeds the generator with 1
// first if it never was. Returns nothing on every road.
void draw_ahead();

// take_draws while the tests script the dice: `count` draws of the script, in a buffer of
// its own.
const std::int32_t* take_scripted_draws(std::size_t count);

// Returns the next `count` numbers (1 to max_draws_at_once) of rand's generator, in order,
// each 0..RAND_MAX and valid until the next call: drawn from the dice's own copy of it where
// the C library has random_r, else by rand itself.
inline const std::int32_t* take_generator_draws(std::size_t count) {
    dice_generator& dice = current_profile.dice;
    if (dice.ahead.size() - dice.next < count) {
        draw_ahead();
    }
    const std::int32_t* numbers = &dice.ahead[dice.next];
    dice.next += count;
    return numbers;
}

// Returns `count` raw draws (1 to max_draws_at_once), valid until the next call: those of
// take_generator_draws, or the script's while current_profile.scripted_draw is set. A
// profile takes its draws a batch at a time, so that the dice pay for a check and a count
// once rather than per die.
inline const std::int32_t* take_draws(std::size_t count) {
    if (current_profile.scripted_draw != nullptr) {
        return take_scripted_draws(count);
    }
    return take_generator_draws(count);
}

// Returns the next number of rand's generator, as take_draws(1) without a script gives it.
inline int c_library_draw() {
    return *take_generator_draws(1);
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
    const std::uint64_t remainder = static_cast<std::uint32_t>(draw) % 100000u;
    // The division by 100000 as one multiplication by sides / 100000 in 40-bit fixed point,
    // rounded up: exact for every remainder and every number of sides (the dice tests try
    // them all), and for the program's dice the compiler works the factor out.
    const std::uint64_t factor =
        ((std::uint64_t{static_cast<std::uint32_t>(sides)} << 40) + 99999u) / 100000u;
    return static_cast<std::int32_t>(remainder * factor >> 40) + 1;
}

// Throws one die of `sides` sides, limited to 2..256, with one draw. Returns 1..sides.
inline std::int32_t roll(std::int32_t sides) {
    return die_face(*take_draws(1), sides);
}

// Returns value limited to [low, high]; high when low is above high.
inline std::int32_t bound(std::int32_t value, std::int32_t low, std::int32_t high) {
    const std::int32_t t = value > low ? value : low;
    return t < high ? t : high;
}
