/*
 * Checks the printed report byte for byte, from ratings set by hand and from ratings rolled with
 * scripted dice. The PrintProfile tests hand a string fixture, a code and slot values to
 * print_values, which fills the shared program state, prints and returns the text; one test varies
 * the values, the other the string file. The ProfileStep test goes through the roll as well and
 * counts its draws. A captured_output resets that state when made and when destroyed, so strings,
 * settings and profile have to be set while it lives.
 */
#include "profile/profile_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/run_settings.hpp"
#include "profile/profile_state.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/every_key_file.hpp"
#include "tests/support/scripted_dice.hpp"

namespace {

// Puts these values into the rating table and prints it.
std::string print_values(const std::string& fixture, bool alt_mode, const std::string& upp,
                         std::initializer_list<std::int32_t> slots) {
    captured_output out;
    EXPECT_EQ(load_strings(fixture), 1);
    settings.alt_mode = alt_mode;
    for (std::size_t i = 0; i < upp_length; ++i) {
        // Six bytes are read whatever they hold, so a code with zero characters has to come as a
        // string of explicit length; built from a plain literal it would end at the first zero.
        current_profile.upp[i] = upp[i];
    }
    std::size_t slot = 0;
    for (std::int32_t v : slots) {
        // The list follows the slot numbers, score first and tl last. Eleven values fill the
        // table; a longer list would write past its end.
        current_profile.ratings[slot++] = v;
    }
    print_profile();
    return out.text();
}

// A rating's text in this fixture is its own key, so the expected output shows which keys were
// asked for. A cd of 59 or 70 is above the mark of 50, so the id of -1 beside it is not looked up.
TEST(PrintProfile, NormalAndAlternativeLayouts) {
    struct row {
        const char* name;
        bool alt_mode;
        std::string upp;
        std::initializer_list<std::int32_t> slots;  // score, tenths, cd, id, dr .. tl
        std::string expected;
    };
    const row rows[] = {
        {"full report",
         false,
         "7A8596",
         {2, 4, 7, 12, 8, 6, 0, 15, 8, 6, 6},
         "UPP: 7A8596\n\ndr8\nal6\ndv0\nst15\nld8\nre6\ntl6\n \ncd7\nid12\n \nspf 2.4 \n \n"},
        {"equal dice: no id line",
         false,
         "222222",
         {0, 0, 59, -1, 0, 7, 2, 0, 0, 0, 0},
         "UPP: 222222\n\ndr0\nal7\ndv2\nst0\nld0\nre0\ntl0\n \ncd59\n \nspf 0.0 \n \n"},
        {"zero characters show as 0",
         false,
         std::string("77\0\0\0\0", 6),
         {5, 0, 1, 2, 0, 0, 0, 2, 2, 0, 0},
         "UPP: 770000\n\ndr0\nal0\ndv0\nst2\nld2\nre0\ntl0\n \ncd1\nid2\n \nspf 5.0 \n \n"},
        {"other bytes are written as they are",
         false,
         "\xff z:%\n",
         {0, 7, 20, 20, 1, 1, 1, 1, 1, 1, 1},
         "UPP: \xff z:%\n\n\ndr1\nal1\ndv1\nst1\nld1\nre1\ntl1\n \ncd20\nid20\n \nspf 0.7 \n \n"},
        {"alternative mode",
         true,
         "778596",
         {2, 4, 5, 4, 8, 6, 6, 8, 8, 6, 6},
         "dv6\n \ncd5\nid4\n \n \n"},
        {"alternative mode, equal dice",
         true,
         "778596",
         {1, 2, 70, -1, 8, 15, 15, 8, 8, 6, 6},
         "dv15\n \ncd70\n \n \n"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(print_values(every_key_string_file(), r.alt_mode, r.upp, r.slots), r.expected)
            << r.name;
    }
}

// Both dr7 entries are printed, in file order. The score text has no line feed of its own, so the
// " \n" behind it ends its line; when spf is missing, the fallback brings a line feed and that
// same " \n" becomes an extra line of one space.
TEST(PrintProfile, StringFileShapesTheLines) {
    struct row {
        const char* name;
        std::string fixture;
        std::string expected;
    };
    const std::initializer_list<std::int32_t> slots = {3, 7, 7, 12, 7, 7, 7, 7, 7, 7, 7};
    const row rows[] = {
        {"two entries for one key, missing keys fall back", ":dr7:a\n:dr7:b\n:zz3:?\n:spf:%s\n",
         "UPP: 777777\n\na\nb\n?\n?\n?\n?\n?\n?\n \n?\n?\n \n3.7 \n \n"},
        {"spf without a conversion, no zz3", ":spf:plain\n:x:y\n",
         "UPP: 777777\n\n"
         "Error: String not Found\nError: String not Found\nError: String not Found\n"
         "Error: String not Found\nError: String not Found\nError: String not Found\n"
         "Error: String not Found\n \nError: String not Found\nError: String not Found\n"
         " \nplain \n \n"},
        {"empty spf, two spf entries", ":spf:\n:spf:[%s]\n:zz3:-\n",
         "UPP: 777777\n\n-\n-\n-\n-\n-\n-\n-\n \n-\n-\n \n[3.7] \n \n"},
        {"missing spf falls back to plain zz3 lines", ":zz3:%s\n",
         "UPP: 777777\n\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n \n%s\n%s\n \n%s\n \n \n"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(print_values(r.fixture, false, "777777", slots), r.expected) << r.name;
    }
}

TEST(ProfileStep, RollsTheCodeUnlessOneWasGiven) {
    const std::string fixture = every_key_string_file();
    for (bool given : {false, true}) {
        for (bool alt : {false, true}) {
            captured_output out;
            ASSERT_EQ(load_strings(fixture), 1);
            settings.upp_given = given;
            settings.alt_mode = alt;
            current_profile.upp = {'9', '9', '9', '9', '9', '9'};
            scripted_dice dice;
            profile_step();
            // A rolled code takes 12 draws, the seven ratings two each, cd and id one each: 12 +
            // 14 + 2 = 28, or 16 with a given code. In the alternative mode al takes one die
            // instead of two, hence 1 less.
            const std::size_t expected_draws = (given ? 16u : 28u) - (alt ? 1u : 0u);
            EXPECT_EQ(dice.taken(), expected_draws) << "given " << given << " alt " << alt;
            // All draws 0: every die shows 1, so a rolled code is 222222.
            const std::string code = given ? "999999" : "222222";
            if (!alt) {
                EXPECT_EQ(out.text().substr(0, 11), "UPP: " + code);
            }
            EXPECT_EQ(out.text().find("zz3 missing"), std::string::npos);
        }
    }
}

}  // namespace
