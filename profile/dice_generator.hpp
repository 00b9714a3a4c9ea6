// The numbers the dice are drawn from: those of the C library's rand. glibc's rand takes a
// lock around every draw, which costs more than the draw itself in a program of one thread;
// its random_r draws the same numbers, from a state of the caller's, without one. Elsewhere
// rand itself draws them and the generator holds nothing.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#ifdef __GLIBC__

struct dice_generator {
    // rand's own kind of state (TYPE_3, 128 bytes). The record's fields are the C library's
    // and never read here.
    alignas(std::int32_t) std::array<char, 128> state{};
    random_data data{};
};

// Seeds `generator` as srand(seed) seeds rand's.
inline void seed_generator(dice_generator& generator, unsigned seed) {
    // initstate_r would first write into a state that the record still names.
    generator.data = random_data{};
    // Cannot fail: the buffer is large enough and the record is there.
    initstate_r(seed, generator.state.data(), generator.state.size(), &generator.data);
}

// The next number, 0..RAND_MAX, of a seeded generator.
inline std::int32_t draw_from(dice_generator& generator) {
    std::int32_t number = 0;
    random_r(&generator.data, &number);
    return number;
}

#else

struct dice_generator {};

inline void seed_generator(dice_generator&, unsigned seed) {
    std::srand(seed);
}

inline std::int32_t draw_from(dice_generator&) {
    return std::rand();
}

#endif
