/*
 * Checks that the known keys, the lookup of their numbers and the values the roll produces agree
 * with each other. extremes lists combinations of code, mode and faces; roll_extreme turns one
 * into a rolled profile, whose values are then held against looked_up_values or printed through a
 * string file. The remaining tests need no dice: they compare rating_key with names built from
 * prefix and value, and the key list with its expected order and size. roll_extreme works on the
 * process-wide profile and settings without resetting them, so its callers decide when that
 * happens.
 */
#include "profile/rating_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/run_settings.hpp"
#include "profile/profile_report.hpp"
#include "profile/profile_roll.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/every_key_file.hpp"
#include "tests/support/scripted_dice.hpp"

namespace {

// The known keys from the score key on: those of the report.
std::vector<std::string> rating_keys() {
    std::vector<std::string> keys;
    for (std::size_t k = key_score; k < known_keys.size(); ++k) {
        keys.emplace_back(key_text(known_keys[k]));
    }
    return keys;
}

std::string name_of(key_number key) {
    // at() throws for a number outside the list, so a wrong key number fails the test instead of
    // reading past the array.
    return std::string(key_text(known_keys.at(key)));
}

// Dice at their extremes: every d6 on one face, the d9 of the alternative mode on one face
// and a pair of d20, over codes from the lowest worth to the highest any byte has.
struct extreme_dice {
    // Six bytes, as roll_extreme copies the whole string over the code.
    std::string upp;
    bool alt_mode;
    std::int32_t d6, d9, cd_die, id_die;
};

// Crosses everything with everything: 5 codes, 2 modes, 2 d6 faces, 2 d9 faces and 8 pairs of d20
// make 320 entries. The d9 plays no part in the normal mode, so each normal roll appears twice.
std::vector<extreme_dice> extremes() {
    const std::string codes[] = {"222222", "CCCCCC", "zzzzzz", std::string(6, '\0'),
                                 std::string(6, '\x7f')};
    // The unequal pairs bring cd and id to both 1 and 20 while id is still kept; the two equal
    // pairs give the ends of the raised cd range, 51 and 70.
    const std::pair<std::int32_t, std::int32_t> d20_pairs[] = {
        {1, 2}, {2, 1}, {20, 19}, {19, 20}, {1, 20}, {20, 1}, {1, 1}, {20, 20}};
    std::vector<extreme_dice> all;
    for (const std::string& upp : codes) {
        for (bool alt_mode : {false, true}) {
            for (std::int32_t face : {1, 6}) {
                for (std::int32_t d9 : {1, 9}) {
                    for (auto [cd_die, id_die] : d20_pairs) {
                        all.push_back({upp, alt_mode, face, d9, cd_die, id_die});
                    }
                }
            }
        }
    }
    return all;
}

std::string describe(const extreme_dice& d) {
    std::string code;
    for (char ch : d.upp) {
        // Bytes that do not print are written as numbers, so a code of zero bytes stays readable
        // in a failure message.
        code += ch >= ' ' && ch < 0x7f ? std::string(1, ch) : "\\x" + std::to_string(ch);
    }
    return code + (d.alt_mode ? " alt" : "") + " d6=" + std::to_string(d.d6) +
           " d9=" + std::to_string(d.d9) + " d20=" + std::to_string(d.cd_die) + "," +
           std::to_string(d.id_die);
}

// Rolls the current profile's ratings with these dice; the code and settings stay set.
void roll_extreme(const extreme_dice& d) {
    settings.alt_mode = d.alt_mode;
    std::copy(d.upp.begin(), d.upp.end(), current_profile.upp.begin());
    scripted_dice dice;
    if (d.alt_mode) {
        dice.faces(9, {d.d9});  // in the place of al's 2d6
    }
    // Starting at 2 in the alternative mode scripts twelve faces instead of fourteen, because al's
    // pair is not thrown there.
    for (int i = d.alt_mode ? 2 : 0; i < 14; ++i) {
        dice.faces(6, {d.d6});
    }
    dice.faces(20, {d.cd_die, d.id_die});
    roll_ratings();
}

// A slot without ranges, such as the score and its tenths, has no value in range, so RatingKey
// expects the fallback for it throughout.
bool in_ranges(const slot_values& values, std::int32_t v) {
    for (std::size_t r = 0; r < values.range_count; ++r) {
        if (v >= values.ranges[r].low && v <= values.ranges[r].high) {
            return true;
        }
    }
    return false;
}

// Every slot with every value near the rolled ones and the extremes: a listed value's key is
// the slot's prefix and the value in decimal, any other value's the fallback key.
TEST(RatingKey, IsThePrefixAndTheValueOrTheFallback) {
    // Negative values turn into huge unsigned ones in rating_key, -1 into 4294967295, so its
    // single comparison with 70 turns them away too. The run from -12 to 130 crosses both ends of
    // the lookup array and the gap from 21 to 50 in cd, where the array itself holds the fallback.
    std::vector<std::int32_t> values = {INT32_MIN, -100, INT32_MAX, 1000};
    for (std::int32_t v = -12; v <= 130; ++v) {
        values.push_back(v);
    }
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        for (const std::int32_t v : values) {
            const std::string expected =
                in_ranges(looked_up_values[slot], v)
                    ? std::string(rating_prefixes[slot]) + std::to_string(v)
                    : std::string("zz3");
            ASSERT_EQ(name_of(rating_key(static_cast<rating_slot>(slot), v)), expected)
                << "slot " << slot << ", value " << v;
        }
    }
}

TEST(RatingKey, WorkedExamples) {
    struct row {
        rating_slot slot;
        std::int32_t value;
        const char* expected;
    };
    const row rows[] = {
        {slot_dr, 7, "dr7"},   {slot_dv, 0, "dv0"},    {slot_cd, 51, "cd51"},
        {slot_cd, 20, "cd20"}, {slot_tl, 15, "tl15"},  {slot_id, 1, "id1"},
        {slot_id, -1, "zz3"},  {slot_cd, 21, "zz3"},   {slot_cd, 50, "zz3"},
        {slot_dr, 16, "zz3"},  {slot_score, 3, "zz3"}, {slot_tenths, 3, "zz3"},
        {slot_cd, 70, "cd70"}, {slot_cd, 71, "zz3"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(name_of(rating_key(r.slot, r.value)), r.expected) << r.slot << " " << r.value;
    }
    EXPECT_EQ(name_of(key_score), "spf");
}

// Works in both directions: no rolled value may fall outside its slot's ranges, and both ends of
// each range have to turn up in the normal mode. Widening id to 21, for example, would fail the
// second check. The alternative mode is left out of that check because its al starts at 7 and its
// dv at 2.
TEST(RatingKeys, RangesHoldEveryValueTheRollGivesAndNoMore) {
    std::array<std::set<std::int32_t>, rating_count> reached;
    for (const extreme_dice& d : extremes()) {
        SCOPED_TRACE(describe(d));
        reset_program_state();
        roll_extreme(d);
        const rating_table& t = current_profile.ratings;
        for (std::size_t slot = 0; slot < rating_count; ++slot) {
            const slot_values& values = looked_up_values[slot];
            // The report looks up id only beside a cd of 49 or less.
            const bool looked_up = values.range_count > 0 && (slot != slot_id || t[slot_cd] <= 49);
            // After equal dice id is -1, which lies in no range but is never asked for, so it has
            // to be passed over here as the report does.
            if (!looked_up) {
                continue;
            }
            EXPECT_TRUE(in_ranges(values, t[slot])) << rating_prefixes[slot] << " " << t[slot];
            if (!d.alt_mode) {
                reached[slot].insert(t[slot]);
            }
        }
    }
    reset_program_state();
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        const slot_values& values = looked_up_values[slot];
        for (std::size_t r = 0; r < values.range_count; ++r) {
            for (std::int32_t end : {values.ranges[r].low, values.ranges[r].high}) {
                EXPECT_EQ(reached[slot].count(end), 1u)
                    << rating_prefixes[slot] << end << " is never rolled in normal mode";
            }
        }
    }
}

TEST(RatingKeys, EveryKeyTheReportLooksUpIsListed) {
    // Each listed key names itself; anything else would show the fallback.
    captured_output out;
    ASSERT_EQ(load_strings(every_key_string_file()), 1);
    for (const extreme_dice& d : extremes()) {
        // No reset between the rolls, unlike in the range test: it would release the string table
        // that was loaded once for all these reports.
        roll_extreme(d);
        print_profile();
    }
    const std::string report = out.text();
    EXPECT_EQ(report.find("zz3 missing"), std::string::npos) << report;
}

TEST(KnownKeys, TheFixedKeysFirstAtTheirNumbers) {
    const std::pair<key_number, const char*> fixed[] = {
        {key_title, "zz0"},    {key_alt_mode_title, "zz6"}, {key_question, "zz1"},
        {key_fallback, "zz3"}, {key_open_failed, "zz4"},    {key_press_key, "zz5"},
    };
    for (const auto& [number, name] : fixed) {
        EXPECT_EQ(name_of(number), name);
    }
    EXPECT_EQ(known_keys.size(), 179u);
    // A set drops duplicates, so equal sizes at the end prove that no two numbers share a name.
    std::set<std::string> distinct;
    for (const key_name& name : known_keys) {
        distinct.emplace(key_text(name));
        // Shorter than eight bytes, as the table compares them.
        EXPECT_EQ(name.back(), '\0') << name.data();
        // A number that make_known_keys failed to fill would leave an empty name here.
        EXPECT_FALSE(key_text(name).empty());
    }
    EXPECT_EQ(distinct.size(), known_keys.size());
}

TEST(RatingKeys, ListInSlotOrderEachOnce) {
    const std::vector<std::string> keys = rating_keys();
    ASSERT_EQ(keys.size(), 173u);  // 7 scales of 16, 40 cd, 20 id and the score
    const std::set<std::string> distinct(keys.begin(), keys.end());
    EXPECT_EQ(distinct.size(), keys.size());
    const std::vector<std::string> start(keys.begin(), keys.begin() + 3);
    EXPECT_EQ(start, (std::vector<std::string>{"spf", "cd1", "cd2"}));
    // Offsets from cd20 pin the order across slots: cd51 to cd70 take the next 20 places, so id1
    // is 21 further on and, after 20 ids, dr0 is 41 further on.
    const auto cd20 = std::find(keys.begin(), keys.end(), "cd20");
    ASSERT_NE(cd20, keys.end());
    EXPECT_EQ(*(cd20 + 1), "cd51");
    EXPECT_EQ(*(cd20 + 21), "id1");
    EXPECT_EQ(*(cd20 + 41), "dr0");
    EXPECT_EQ(keys.back(), "tl15");
    // These lie just outside the ranges or are spelled in a way the decimal format does not
    // produce, and the score prefix takes no value.
    for (const char* absent :
         {"dv00", "dr16", "cd0", "cd21", "cd50", "cd71", "id0", "id-1", "id21", "spf0", "spf5"}) {
        EXPECT_EQ(distinct.count(absent), 0u) << absent;
    }
}

}  // namespace
