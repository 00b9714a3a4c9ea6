// The current profile: its code, its eleven ratings, and the source of its dice.
#pragma once

#include <array>
#include <cstdint>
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

// A die's raw draw. The program always uses c_library_draw: the next number of rand's
// generator, drawn from the dice's own copy of it where the C library has random_r (seeded
// with seed_dice), else rand itself. Returns 0..RAND_MAX.
using draw_function = int (*)();
int c_library_draw();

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
    // Tests replace it to script the dice; nothing else does.
    draw_function draw = c_library_draw;
};

// The one instance, process-wide for the whole run.
inline profile_state current_profile;
