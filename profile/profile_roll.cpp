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

// A rating grows from its base by 2d6 - 7 and stays on the 0..15 scale.
std::int32_t rating_from(std::int32_t base) {
    return bound(base + two_dice() - 7, 0, 15);
}

// What the score loses for high cd and id; equal dice (cd above 50) cost the most.
std::int32_t score_penalty(std::int32_t cd, std::int32_t id) {
    if (cd > 50) {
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
    r[slot_al].value = settings.alt_mode ? roll(9) + 6 : rating_from(hex_value(upp[5]));
    r[slot_dv].value = rating_from(r[slot_al].value);
    r[slot_st].value = rating_from(r[slot_dv].value);
    r[slot_ld].value = rating_from(r[slot_st].value);
    r[slot_re].value = rating_from(hex_value(upp[5]));
    r[slot_tl].value = rating_from(r[slot_dv].value);
    r[slot_dr].value = rating_from(hex_value(upp[2]));
    std::int32_t cd = roll(20);
    std::int32_t id = roll(20);
    if (cd == id) {
        cd += 50;
        id = -1;
    }
    r[slot_cd].value = cd;
    r[slot_id].value = id;
    std::int32_t v =
        hex_value(upp[3]) + r[slot_st].value + r[slot_dr].value + hex_value(upp[4]) / 3;
    v = bound(v - score_penalty(cd, id), 0, 50);
    r[slot_score].value = v / 10;
    r[slot_tenths].value = v % 10;
}
