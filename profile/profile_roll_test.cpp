/*
 * Feeds known die faces to roll_upp and roll_ratings and compares what they leave in the current
 * profile with values worked out by hand. roll_with carries the rating tests: it sets mode and
 * code, scripts the faces in draw order, rolls, checks the number of draws and hands back a copy
 * of the table. One test pins exact results row by row; the other runs extreme faces over extreme
 * codes and checks only the bounds. The profile is process-wide, so it is reset before and after
 * each roll.
 */
#include "profile/profile_roll.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_settings.hpp"
#include "profile/profile_state.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/scripted_dice.hpp"

namespace {

// The fields stand in draw order, al to id, with the derived score last, and not in slot order;
// the expected rows and the initializer in roll_with depend on this.
struct rolled {
    int al, dv, st, ld, re, tl, dr, cd, id, score, tenths;
    bool operator==(const rolled&) const = default;
};

// Lets a failed comparison print each rating by name, with the score as one number such as 2.4.
std::ostream& operator<<(std::ostream& os, const rolled& r) {
    return os << "al " << r.al << " dv " << r.dv << " st " << r.st << " ld " << r.ld << " re "
              << r.re << " tl " << r.tl << " dr " << r.dr << " cd " << r.cd << " id " << r.id
              << " score " << r.score << "." << r.tenths;
}

// The seven 2d6 of a profile in draw order, as fourteen faces.
using seven_2d6 = std::vector<std::int32_t>;
// The pairs sum to 7, 7, 9, 7, 7, 7 and 7. A rating moves by its sum minus 7, so only st leaves
// its base, by 2: under code 778596 al and dv are 6, st and ld 8.
const seven_2d6 example_d6 = {3, 4, 3, 4, 4, 5, 3, 4, 3, 4, 3, 4, 3, 4};

// Rolls the ratings of `upp` (six bytes) with scripted dice: the fourteen d6 faces of al to
// dr (in the alternative mode the d9 in the place of al's pair), then the two d20.
rolled roll_with(const std::string& upp, bool alt_mode, const seven_2d6& d6, std::int32_t cd_die,
                 std::int32_t id_die, std::int32_t d9 = 1) {
    reset_program_state();
    settings.alt_mode = alt_mode;
    for (std::size_t i = 0; i < upp_length; ++i) {
        current_profile.upp[i] = upp[i];
    }
    scripted_dice dice;
    seven_2d6 faces = d6;
    if (alt_mode) {
        // al comes from one d9 instead of its 2d6.
        dice.faces(9, {d9});
        // Twelve faces remain, for dv to dr; with al's pair left in, the later ratings would get
        // the wrong dice.
        faces.erase(faces.begin(), faces.begin() + 2);
    }
    for (std::int32_t face : faces) {
        dice.faces(6, {face});
    }
    dice.faces(20, {cd_die, id_die});
    roll_ratings();
    EXPECT_EQ(dice.taken(), alt_mode ? 15u : 16u);
    const rating_table& t = current_profile.ratings;
    const rolled result{t[slot_al], t[slot_dv],    t[slot_st],    t[slot_ld],
                        t[slot_re], t[slot_tl],    t[slot_dr],    t[slot_cd],
                        t[slot_id], t[slot_score], t[slot_tenths]};
    // Has to follow the copy into result, since it sets the table back to zeros.
    reset_program_state();
    return result;
}

TEST(RollUpp, TwoDiceEachAsADigit) {
    reset_program_state();
    scripted_dice dice;
    dice.faces(6, {1, 1, 6, 6, 3, 4, 4, 5, 6, 5, 2, 1});
    roll_upp();
    // The code has no terminating zero, so its length is passed. The pairs sum to 2, 12, 7, 9, 11
    // and 3, where 12 becomes C and 11 becomes B.
    EXPECT_EQ(std::string(current_profile.upp.data(), upp_length), "2C79B3");
    EXPECT_EQ(dice.taken(), 12u);
    reset_program_state();
}

// The example scores 5 + st 8 + dr 8 + 9 / 3 = 24, stored as 2 and 4. A cd over 10 takes off 6 and
// an id over 10 takes off 3, so 15 and 14 leave 15, while exactly 10 costs nothing. Equal elevens
// make cd 61 and id -1 and cost 12 in all, not 12 on top of the 6.
TEST(RollRatings, WorkedExamples) {
    struct row {
        const char* name;
        std::string upp;
        bool alt_mode;
        seven_2d6 d6;
        std::int32_t cd_die, id_die, d9;
        rolled expected;
    };
    const std::string upp = "778596";
    // Two ones lower a rating by 5 and two sixes raise it by 5, the widest steps 2d6 allows, so
    // these rows run into the limits: C is worth 12, and 12 + 5 is held at 15.
    const seven_2d6 ones = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const seven_2d6 sixes = {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
    // One row a line, so the table reads as one.
    // clang-format off
    const row rows[] = {
        {"example", upp, false, example_d6, 5, 4, 1, {6, 6, 8, 8, 6, 6, 8, 5, 4, 2, 4}},
        {"cd over 10, id over 10", upp, false, example_d6, 15, 14, 1, {6, 6, 8, 8, 6, 6, 8, 15, 14, 1, 5}},
        {"cd over 10", upp, false, example_d6, 15, 3, 1, {6, 6, 8, 8, 6, 6, 8, 15, 3, 1, 8}},
        {"id over 10 alone loses 3", upp, false, example_d6, 5, 15, 1,
         {6, 6, 8, 8, 6, 6, 8, 5, 15, 2, 1}},
        {"11 and 10", upp, false, example_d6, 11, 10, 1, {6, 6, 8, 8, 6, 6, 8, 11, 10, 1, 8}},
        {"10 and 11", upp, false, example_d6, 10, 11, 1, {6, 6, 8, 8, 6, 6, 8, 10, 11, 2, 1}},
        {"10 and 4 lose nothing", upp, false, example_d6, 10, 4, 1, {6, 6, 8, 8, 6, 6, 8, 10, 4, 2, 4}},
        {"equal dice lose 12", upp, false, example_d6, 11, 11, 1, {6, 6, 8, 8, 6, 6, 8, 61, -1, 1, 2}},
        {"equal twenties", upp, false, example_d6, 20, 20, 1, {6, 6, 8, 8, 6, 6, 8, 70, -1, 1, 2}},
        {"equal ones", upp, false, example_d6, 1, 1, 1, {6, 6, 8, 8, 6, 6, 8, 51, -1, 1, 2}},
        {"positions 0 and 1 change nothing", "228596", false, example_d6, 5, 4, 1,
         {6, 6, 8, 8, 6, 6, 8, 5, 4, 2, 4}},
        {"positions 0 and 1 change nothing (C)", "CC8596", false, example_d6, 5, 4, 1,
         {6, 6, 8, 8, 6, 6, 8, 5, 4, 2, 4}},
        {"highest rolled code", "CCCCCC", false, sixes, 1, 2, 1, {15, 15, 15, 15, 15, 15, 15, 1, 2, 4, 6}},
        {"alternative mode, all lowest", "222222", true, ones, 3, 3, 1, {7, 2, 0, 0, 0, 0, 0, 53, -1, 0, 0}},
        {"alternative mode, highest d9", "222222", true, ones, 3, 4, 9, {15, 10, 5, 0, 0, 5, 0, 3, 4, 0, 7}},
        {"given zzzzzz", "zzzzzz", false, ones, 5, 6, 1, {15, 10, 5, 0, 15, 5, 15, 5, 6, 5, 0}},
        {"given 77 and zero characters", std::string("77\0\0\0\0", 6), false, example_d6, 5, 4, 1,
         {0, 0, 2, 2, 0, 0, 0, 5, 4, 0, 2}},
        {"byte above 127 in position 5 is worth 0", std::string("778596", 5) + "\xff", false,
         example_d6, 5, 4, 1, {0, 0, 2, 2, 0, 0, 8, 5, 4, 1, 8}},
    };
    // clang-format on
    for (const row& r : rows) {
        EXPECT_EQ(roll_with(r.upp, r.alt_mode, r.d6, r.cd_die, r.id_die, r.d9), r.expected)
            << r.name;
    }
}

TEST(RollRatings, EveryValueStaysInItsRangeForAnyDice) {
    // Face 1 and face 6 on every die, over codes that reach both ends of every formula.
    for (const char* upp : {"000000", "222222", "CCCCCC", "zzzzzz", "\x7f\x7f\x7f\x7f\x7f\x7f"}) {
        for (std::int32_t face : {1, 6}) {
            for (bool alt : {false, true}) {
                // The parentheses give fourteen copies of the face; braces would give a list of
                // two numbers.
                const seven_2d6 d6(14, face);
                // The two d20 add up to 21 and so are never equal: 1 and 20, or 6 and 15. The
                // lowest d9 goes with face 1 and the highest with face 6, so the dice of al to dr
                // all pull the same way.
                const rolled r = roll_with(upp, alt, d6, face, 21 - face, face == 1 ? 1 : 9);
                for (int v : {r.al, r.dv, r.st, r.ld, r.re, r.tl, r.dr}) {
                    EXPECT_GE(v, 0) << upp;
                    EXPECT_LE(v, 15) << upp;
                }
                EXPECT_LE(r.score * 10 + r.tenths, 50) << upp;
                EXPECT_GE(r.score * 10 + r.tenths, 0) << upp;
            }
        }
    }
}

}  // namespace
