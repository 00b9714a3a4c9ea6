#include "profile/dice.hpp"

#include <cstdlib>

#include "profile/profile_state.hpp"

// The dice take remainders modulo 100000; a smaller generator range would leave most faces
// of every die unreachable.
static_assert(RAND_MAX >= 99999, "kavlor's dice need a C library whose RAND_MAX is at least 99999");

int c_library_draw() {
    return std::rand();
}

std::int32_t roll(std::int32_t sides) {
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

std::int32_t bound(std::int32_t value, std::int32_t low, std::int32_t high) {
    const std::int32_t t = value > low ? value : low;
    return t < high ? t : high;
}
