#include "profile/dice.hpp"

#include <array>
#include <cstdlib>

#include "profile/profile_state.hpp"

// The dice take remainders modulo 100000; a smaller generator range would leave most faces
// of every die unreachable.
static_assert(RAND_MAX >= 99999, "kavlor's dice need a C library whose RAND_MAX is at least 99999");

#ifdef __GLIBC__

namespace {

// rand's own generator, a state of 128 bytes (glibc's TYPE_3), but kept here and drawn from
// with random_r: rand takes a lock around every draw, which costs more than the draw itself
// in a program with one thread. The numbers are the same.
struct dice_generator {
    alignas(std::int32_t) std::array<char, 128> state{};
    // Zeroed before each seeding: initstate_r would first write into a state the record
    // still names. Its fields are the C library's own and never read here.
    random_data data{};
    bool seeded = false;
};
dice_generator generator;

}  // namespace

void seed_dice(unsigned seed) {
    generator.data = random_data{};
    // Cannot fail: the buffer is large enough and the record is there.
    initstate_r(seed, generator.state.data(), generator.state.size(), &generator.data);
    generator.seeded = true;
}

int c_library_draw() {
    if (!generator.seeded) {
        seed_dice(1);  // as rand before any srand
    }
    std::int32_t draw = 0;
    random_r(&generator.data, &draw);
    return draw;
}

#else

// Without random_r, rand itself, seeded as the program seeds it.
void seed_dice(unsigned seed) {
    std::srand(seed);
}

int c_library_draw() {
    return std::rand();
}

#endif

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
