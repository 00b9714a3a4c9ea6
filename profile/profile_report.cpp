#include "profile/profile_report.hpp"

#include <array>
#include <string_view>

#include "base/run_settings.hpp"
#include "profile/profile_roll.hpp"
#include "profile/profile_state.hpp"
#include "profile/rating_keys.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

// Looks up the texts of one rating under its prefix and value, e.g. dr7 or cd51.
void show_rating(rating_slot slot) {
    show_string(rating_key(slot, current_profile.ratings[slot]));
}

// Writes a separator (a line of one space), the cd texts, the id texts unless the dice were
// equal, and then one separator more, or two when `two_after`.
void show_cd_and_id(bool two_after) {
    out_literal(" \n");
    show_rating(slot_cd);
    // Equal dice lifted cd above the mark and left no id.
    if (current_profile.ratings[slot_cd] < equal_dice_mark) {
        show_rating(slot_id);
    }
    if (two_after) {
        out_literal(" \n \n");
    } else {
        out_literal(" \n");
    }
}

// The score text: the whole part, a point and the tenths, each one digit, as the roll makes
// them (0.0 to 5.0).
using score_text = std::array<char, 4>;
score_text score_of(std::int32_t whole, std::int32_t tenths) {
    return {static_cast<char>('0' + whole), '.', static_cast<char>('0' + tenths), '\0'};
}

// Writes the score line and the separator after it.
void show_score() {
    const rating_table& ratings = current_profile.ratings;
    const score_text score = score_of(ratings[slot_score], ratings[slot_tenths]);
    show_string_format(key_score, score.data());
    out_literal(" \n \n");  // the end of the score's line, and a separator after it
}

}  // namespace

void profile_step() {
    if (!settings.upp_given) {
        roll_upp();
    }
    roll_ratings();
    print_profile();
}

void print_profile() {
    if (settings.alt_mode) {
        show_rating(slot_dv);
        show_cd_and_id(true);
        return;
    }
    // The code line written in place: the label, the six characters, and the line feed of
    // the "\n" that follows it and the one that ends the line.
    constexpr std::string_view label = "UPP: ";
    char* line = reserve_output(label.size() + upp_length + 2);
    label.copy(line, label.size());
    for (std::size_t i = 0; i < upp_length; ++i) {
        const char ch = current_profile.upp[i];
        // A position a short -u value left empty shows as the digit it is worth.
        line[label.size() + i] = ch == '\0' ? '0' : ch;
    }
    line[label.size() + upp_length] = '\n';
    line[label.size() + upp_length + 1] = '\n';
    for (rating_slot slot : {slot_dr, slot_al, slot_dv, slot_st, slot_ld, slot_re, slot_tl}) {
        show_rating(slot);
    }
    show_cd_and_id(false);
    show_score();
}
