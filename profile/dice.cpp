#include "profile/dice.hpp"

#include <cstdlib>

// The dice take remainders modulo 100000; a smaller generator range would leave most faces
// of every die unreachable.
static_assert(RAND_MAX >= 99999, "kavlor's dice need a C library whose RAND_MAX is at least 99999");

void seed_dice(unsigned seed) {
    seed_generator(current_profile.dice, seed);
}
