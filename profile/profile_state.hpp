// The current profile: its code, its eleven ratings, and the source of its dice.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Six characters, not a terminated string: a short -u value leaves zero characters.
constexpr std::size_t upp_length = 6;
using upp_code = std::array<char, upp_length>;

struct rating {
    std::int32_t value = 0;
    std::array<char, 8> key_prefix{};  // at most seven characters and their terminator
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

inline constexpr std::array<std::string_view, rating_count> rating_prefixes = {
    "spf", "spf", "cd", "id", "dr", "al", "dv", "st", "ld", "re", "tl"};

// A die's raw draw, 0..RAND_MAX, as the tests' seam gives it.
using draw_function = int (*)();

// The dice's generator and the numbers it has drawn ahead. With glibc it is rand's own (a
// TYPE_3 state of 128 bytes), kept here and drawn from with random_r: rand takes a lock
// around every draw, which costs more than the draw itself in a program with one thread.
// The numbers are the same. Elsewhere rand itself draws them.
struct dice_generator {
#ifdef __GLIBC__
    alignas(std::int32_t) std::array<char, 128> state{};
    // Zeroed before each seeding: initstate_r would first write into a state the record
    // still names. Its fields are the C library's own and never read here.
    random_data data{};
#endif
    bool seeded = false;
    // Numbers drawn in one go and handed out in order, from `next` on: a call to the
    // library per die costs more than the number. Nothing outside the run sees how far
    // ahead the generator is.
    std::array<std::int32_t, 64> ahead{};
    std::size_t next = 64;  // none left
    // Where the script's draws are handed out from while the tests script the dice.
    std::array<std::int32_t, 32> scripted{};
};

constexpr rating_table make_rating_table() {
    rating_table table{};
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        const std::string_view prefix = rating_prefixes[slot];
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            table[slot].key_prefix[i] = prefix[i];
        }
    }
    return table;
}

struct profile_state {
    upp_code upp{};
    rating_table ratings = make_rating_table();
    dice_generator dice;
    // Tests set it to script the dice; nothing else does. While it is null the dice draw from
    // the generator, without a call through a pointer.
    draw_function scripted_draw = nullptr;
};

// The one instance, process-wide for the whole run.
inline constinit profile_state current_profile;
