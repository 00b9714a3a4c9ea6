// The dice of a profile and the limit applied to its ratings.
#pragma once

#include <cstdint>

// Seeds the dice's generator as srand(seed) seeds rand's: the draws that follow are the
// numbers rand would give after it. Dice that were never seeded draw as rand does unseeded,
// i.e. as after seed 1. Returns nothing on every road.
void seed_dice(unsigned seed);

// Throws one die of `sides` sides, limited to 2..256, with one draw from
// current_profile.draw. Returns 1..sides.
std::int32_t roll(std::int32_t sides);

// Returns value limited to [low, high]; high when low is above high.
std::int32_t bound(std::int32_t value, std::int32_t low, std::int32_t high);
