#include "profile/dice.hpp"

#include <cstdlib>

#include "profile/profile_state.hpp"

// The dice take remainders modulo 100000; a smaller generator range would leave most faces
// of every die unreachable.
static_assert(RAND_MAX >= 99999, "kavlor's dice need a C library whose RAND_MAX is at least 99999");

void seed_dice(unsigned seed) {
#ifdef __GLIBC__
    dice_generator& dice = current_profile.dice;
    dice.data = random_data{};
    // Cannot fail: the buffer is large enough and the record is there.
    initstate_r(seed, dice.state.data(), dice.state.size(), &dice.data);
    dice.seeded = true;
#else
    std::srand(seed);
#endif
}
