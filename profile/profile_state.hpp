// The current profile: its code, its eleven ratings, and the source of its dice.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Six characters, not a terminated string: a short -u value leaves zero characters.
constexpr std::size_t upp_length = 6;
using upp_code = std::array<char, upp_length>;

// A rating's key prefix is that of its slot, in rating_prefixes.
struct rating {
    std::int32_t value = 0;
};

// Slots of the rating table, in the order the report shows 4 to 10.
enum rating_slot : std::size_t {
    slot_score = 0,   // composite score, whole part
    slot_tenths = 1,  // composite score, tenths
    slot_cd = 2,
    slot_id = 3,
    slot_dr = 4,
    slot_al = 5,
    slot_dv = 6,
    slot_st = 7,
    slot_ld = 8,
    slot_re = 9,
    slot_tl = 10,
};
constexpr std::size_t rating_count = 11;
using rating_table = std::array<rating, rating_count>;

// The letters with which each slot's keys in the string file begin.
inline constexpr std::array<std::string_view, rating_count> rating_prefixes = {
    "spf", "spf", "cd", "id", "dr", "al", "dv", "st", "ld", "re", "tl"};

// A die's raw draw, 0..RAND_MAX, as the tests' seam gives it.
using draw_function = int (*)();

// The dice's generator. With glibc it is rand's own (a TYPE_3 state of 128 bytes), kept here
// and drawn from with random_r: rand takes a lock around every draw, which costs more than
// the draw itself in a program with one thread. The numbers are the same. Elsewhere rand
// itself draws them and nothing is kept here.
struct dice_generator {
#ifdef __GLIBC__
    alignas(std::int32_t) std::array<char, 128> state{};
    // Zeroed before each seeding: initstate_r would first write into a state the record
    // still names. Its fields are the C library's own and never read here.
    random_data data{};
    bool seeded = false;
#endif
};

struct profile_state {
    upp_code upp{};
    rating_table ratings{};
    dice_generator dice;
    // Tests set it to script the dice; nothing else does. While it is null the dice draw from
    // the generator, without a call through a pointer.
    draw_function scripted_draw = nullptr;
};

// The one instance, process-wide for the whole run.
inline constinit profile_state current_profile;
