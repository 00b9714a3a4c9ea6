#include "profile/profile_roll.hpp"

#include "base/run_settings.hpp"
#include "profile/dice.hpp"
#include "profile/digits.hpp"
#include "profile/profile_state.hpp"

namespace {

// The sum of two six-sided dice. Only the sum counts, so which of the two draws is whose does
// not matter.
std::int32_t two_dice() {
    return roll(6) + roll(6);
}

// A rating grows from its base by 2d6 - 7 and stays on the scale.
std::int32_t rating_from(std::int32_t base) {
    return bound(base + two_dice() - 7, 0, scale_top);
}

// What the score loses for high cd and id; equal dice cost the most.
std::int32_t score_penalty(std::int32_t cd, std::int32_t id) {
    if (cd > equal_dice_mark) {
        return 12;
    }
    std::int32_t penalty = 0;
    if (cd > 10) {
        penalty += 6;
    }
    if (id > 10) {
        penalty += 3;
    }
    return penalty;
}

}  // namespace

void roll_upp() {
    for (char& position : current_profile.upp) {
        position = hex_digit(two_dice());
    }
}

void give_upp(const char* value) {
    std::size_t n = 0;
    for (; n < upp_length && value[n] != '\0'; ++n) {
        current_profile.upp[n] = value[n];
    }
    if (n < upp_length) {
        current_profile.upp[n] = '\0';
    }
}

void roll_ratings() {
    const upp_code& upp = current_profile.upp;
    rating_table& r = current_profile.ratings;
    // The dice are thrown in the order of these statements.
    r[slot_al] = settings.alt_mode ? roll(9) + 6 : rating_from(hex_value(upp[5]));
    r[slot_dv] = rating_from(r[slot_al]);
    r[slot_st] = rating_from(r[slot_dv]);
    r[slot_ld] = rating_from(r[slot_st]);
    r[slot_re] = rating_from(hex_value(upp[5]));
    r[slot_tl] = rating_from(r[slot_dv]);
    r[slot_dr] = rating_from(hex_value(upp[2]));
    std::int32_t cd = roll(cd_id_sides);
    std::int32_t id = roll(cd_id_sides);
    if (cd == id) {
        cd += equal_dice_mark;
        id = -1;
    }
    r[slot_cd] = cd;
    r[slot_id] = id;
    std::int32_t v = hex_value(upp[3]) + r[slot_st] + r[slot_dr] + hex_value(upp[4]) / 3;
    v = bound(v - score_penalty(cd, id), 0, 50);
    r[slot_score] = v / 10;
    r[slot_tenths] = v % 10;
}
