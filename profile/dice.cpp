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
    // Where random_r puts each number: a local would cost every draw the stack protector's
    // check.
    std::int32_t drawn = 0;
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
    random_r(&generator.data, &generator.drawn);
    return generator.drawn;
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
