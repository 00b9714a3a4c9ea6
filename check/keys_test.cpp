/*
 * Checks the list of looked-up keys, the way keys and texts are shown, and the verdicts on other
 * keys. The first tests call the functions directly, mostly over tables of rows. The KeyVerdicts
 * tests go the long way round: they take the full key file as text, leave lines out or append
 * keys, run check_contents over it and search the report for whole lines. They rest on the full
 * file having one line per key, since the expected line numbers are counted from its newlines.
 */
#include "check/keys.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "check/string_file_report.hpp"
#include "tests/support/checked_report.hpp"
#include "tests/support/every_key_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

TEST(LookedUpKeys, EachOnceInTheOrderOfTheShippedFiles) {
    const std::vector<std::string> keys = looked_up_keys();
    // The 172 are seven families of 16 numbers (0 to 15), 40 cd keys and 20 id keys: 112 + 40 +
    // 20. With the seven fixed keys and spf that makes 180. A family that grows changes this sum,
    // the ranges below and the count of profile lines.
    ASSERT_EQ(keys.size(), 180u);  // seven fixed keys, spf and 172 rating keys
    // A set drops duplicates, so the sizes agree only when no key comes twice.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    // Joining the runs tests the order as well as the content: were dr5 to come before dr4,
    // dr0-dr15 would fall into several items. The expected vector stands in parentheses because
    // the preprocessor would otherwise split the macro's arguments at the commas inside the
    // braces.
    EXPECT_EQ(join_key_runs({keys.begin(), keys.end()}),
              (std::vector<std::string>{"zz0", "zz6", "zz1", "zz3-zz5", "spf", "hp", "dr0-dr15",
                                        "al0-al15", "dv0-dv15", "st0-st15", "ld0-ld15", "re0-re15",
                                        "tl0-tl15", "cd1-cd20", "cd51-cd70", "id1-id20"}));
}

TEST(LookedUpKeys, StoredFixtureIsMadeFromTheKeyList) {
    // The end-to-end cases read the stored copy; it must list exactly the keys kavlor looks up.
    EXPECT_EQ(read_file(stored_every_key_file_path()), every_key_string_file())
        << "tests/fixtures/every_key.str no longer matches the key list; rewrite it from "
           "every_key_string_file()";
}

TEST(LookedUpKeys, ProfileLineKeysAreTheRatingKeysButTheScoreLine) {
    std::size_t profile_lines = 0;
    for (const std::string& key : looked_up_keys()) {
        profile_lines += is_profile_line_key(key) ? 1 : 0;
    }
    // All but eight of the 180 keys: the seven fixed ones and spf stay out.
    EXPECT_EQ(profile_lines, 172u);
    // Besides keys of other kinds, these try a family's stem without a number, the numbers just
    // past either end of a range (dr16, cd0) and the empty key.
    for (const char* key : {"spf", "hp", "zz0", "zz1", "op", "dr16", "dr", "cd0", ""}) {
        EXPECT_FALSE(is_profile_line_key(key)) << key;
    }
    // Both ends of a range, the start of the second cd block and a number from the middle.
    for (const char* key : {"dr0", "dr15", "cd51", "id20", "tl7"}) {
        EXPECT_TRUE(is_profile_line_key(key)) << key;
    }
}

TEST(JoinKeyRuns, Rows) {
    struct row {
        const char* name;
        std::vector<std::string_view> keys;
        std::vector<std::string> items;
    };
    // Numbers must be compared as numbers, not as text, for dr9 and dr10 to join. A number with a
    // leading zero stays alone, because a range such as dr07-dr8 would not say how the keys
    // between are written. Equal keys are both kept, as with hp. In a run of odd keys each end is
    // quoted by itself, so the dash stands outside the quotes.
    const row rows[] = {
        {"nothing", {}, {}},
        {"a run", {"dr3", "dr4", "dr5", "dr6", "dr7"}, {"dr3-dr7"}},
        {"a pair", {"zz0", "zz1"}, {"zz0-zz1"}},
        {"a gap splits", {"dr3", "dr5", "dr6"}, {"dr3", "dr5-dr6"}},
        {"across a digit count", {"dr9", "dr10", "dr11"}, {"dr9-dr11"}},
        {"cd20 and cd51 are apart", {"cd19", "cd20", "cd51", "cd52"}, {"cd19-cd20", "cd51-cd52"}},
        {"other stems", {"dr1", "al2", "al3", "dv4"}, {"dr1", "al2-al3", "dv4"}},
        {"leading zeros never join",
         {"dr07", "dr8", "dr00", "dr01"},
         {"dr07", "dr8", "dr00", "dr01"}},
        {"zero joins", {"dv0", "dv1"}, {"dv0-dv1"}},
        {"downwards is no run", {"dr5", "dr4"}, {"dr5", "dr4"}},
        {"no number", {"hp", "hp", "op"}, {"hp", "hp", "op"}},
        {"numbers alone", {"1", "2", "3"}, {"1-3"}},
        {"long numbers stay apart", {"x1234567890", "x1234567891"}, {"x1234567890", "x1234567891"}},
        {"odd keys are quoted",
         {"", " dr3", "a b1", "a b2"},
         {"\"\"", "\" dr3\"", "\"a b1\"-\"a b2\""}},
        // UTF-8 shows as written; what is no UTF-8, and controls, are escaped.
        {"bytes outside ASCII",
         {"\xc3\xa9t\xe9", "\x7f", "gr\xc3\xbc\xc3\x9f"},
         {"\"\xc3\xa9t\\xE9\"", "\"\\x7F\"", "\"gr\xc3\xbc\xc3\x9f\""}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(join_key_runs(r.keys), r.items) << r.name;
    }
}

TEST(QuotedText, EscapesWhatATerminalMustNotReceiveAndShortensLongTexts) {
    struct row {
        const char* name;
        std::string text;
        std::string shown;
    };
    // The parentheses matter: with braces the limit, 48, would be taken as a character code and
    // give a string of two characters.
    const std::string long_start(shown_text_limit, 'a');
    // Two-byte letters: the cut falls before the one that would pass the limit.
    std::string umlauts;
    // Gives 48 letters of two bytes each, 96 bytes in all, of which the first 48 bytes are 24
    // whole letters.
    for (std::size_t i = 0; i < shown_text_limit; ++i) {
        umlauts += "\xc3\xbc";
    }
    // The number in brackets counts the bytes of the text itself, not those shown or added by
    // escaping. In the last row 47 letters and one of two bytes make 49, and a cut at 48 would
    // halve the last letter, so only 47 bytes are shown. The C1 row is valid UTF-8 but still
    // escaped, as a terminal may obey it; its literal is split because the digit 2 would otherwise
    // be read as part of the hex escape.
    const row rows[] = {
        {"plain", "Score %s", "\"Score %s\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"controls", "\t\n\r\x1b[2J", "\"\\t\\n\\r\\x1B[2J\""},
        {"UTF-8 as written", "\xc3\x89lan \xe2\x82\xac", "\"\xc3\x89lan \xe2\x82\xac\""},
        {"a C1 control in UTF-8",
         "a\xc2\x9b"
         "2J",
         "\"a\\xC2\\x9B2J\""},
        {"bytes of Latin-1", "W\xe4hle", "\"W\\xE4hle\""},
        {"at the limit", long_start, "\"" + long_start + "\""},
        {"past the limit", long_start + "b", "\"" + long_start + "\"... (49 bytes)"},
        {"megabytes", std::string(20000000, 'k'),
         "\"" + std::string(shown_text_limit, 'k') + "\"... (20000000 bytes)"},
        {"never inside a letter", umlauts,
         "\"" + umlauts.substr(0, shown_text_limit) + "\"... (96 bytes)"},
        {"a letter across the limit", std::string(shown_text_limit - 1, 'a') + "\xc3\xbc",
         "\"" + std::string(shown_text_limit - 1, 'a') + "\"... (49 bytes)"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(quoted_text(r.text), r.shown) << r.name;
    }
    EXPECT_EQ(shown_key("dr7"), "dr7");
    EXPECT_EQ(shown_key(""), "\"\"");
    // The report separates listed keys with commas, so a bare a,b would read as two keys.
    EXPECT_EQ(shown_key("a,b"), "\"a,b\"");
    // Printable throughout, but longer than the limit, so it is quoted and shortened all the same.
    EXPECT_EQ(shown_key(std::string(60, 'k')),
              "\"" + std::string(shown_text_limit, 'k') + "\"... (60 bytes)");
}

// The file with every key but `missing`, which stand last in the list of keys if at all.
std::string every_key_but(const std::vector<std::string>& missing) {
    std::string file;
    const std::string all = every_key_string_file();
    std::size_t start = 0;
    // The step moves start past the newline first and then searches from there; the comma keeps
    // that order.
    for (std::size_t end = all.find('\n'); end != std::string::npos;
         start = end + 1, end = all.find('\n', start)) {
        // The line keeps its newline, so whatever a test appends to the result begins on a line of
        // its own.
        const std::string line = all.substr(start, end + 1 - start);
        bool dropped = false;
        for (const std::string& key : missing) {
            // Both colons are part of the match: without the second, leaving out dr1 would also
            // drop dr10 to dr15.
            dropped = dropped || line.starts_with(":" + key + ":");
        }
        file += dropped ? "" : line;
    }
    return file;
}

TEST(KeyVerdicts, KeysThatKavlorNeverLooksUp) {
    struct row {
        std::string key;
        std::vector<std::string> missing;  // keys the file lacks
        const char* finding;  // the finding at the key's line; nullptr for a help topic
    };
    // The same key can get different verdicts depending on what is missing: dr16 is out of its
    // family's range in a full file, but a near miss once dr15 is gone. Equally near guesses
    // follow the order of the looked-up keys, not that of the row: rd2 names dr2 first as a swap,
    // then ld2 before re2. A blank at the back gives way to a text run into the key, while one at
    // the front does not.
    const row rows[] = {
        {"op", {}, nullptr},
        {"hpx", {}, nullptr},
        {"hpx", {"hp"}, nullptr},  // a page of -h alone, whether or not hp is there
        {"he", {"hp"}, nullptr},   // one byte is half of a key of two
        {"ph", {"hp"}, nullptr},   // and so are two swapped
        {"h", {}, nullptr},
        {"x7", {}, nullptr},
        {"rd2", {}, nullptr},  // a swap of a key that is there is a topic of its own
        {"Hp", {}, "key \"Hp\" is not looked up: keys are case sensitive, and kavlor looks up hp"},
        {"SPF",
         {},
         "key \"SPF\" is not looked up: keys are case sensitive, and kavlor looks up spf"},
        {"Dr5",
         {},
         "key \"Dr5\" is not looked up: keys are case sensitive, and kavlor looks up dr5"},
        {"dr16", {}, "key \"dr16\" is not looked up: kavlor looks up dr0-dr15"},
        {"DR16", {}, "key \"DR16\" is not looked up: kavlor looks up dr0-dr15"},
        {"cd0", {}, "key \"cd0\" is not looked up: kavlor looks up cd1-cd20, cd51-cd70"},
        {"cd71", {}, "key \"cd71\" is not looked up: kavlor looks up cd1-cd20, cd51-cd70"},
        {"id-1", {}, "key \"id-1\" is not looked up: kavlor looks up id1-id20"},
        {"dv00", {}, "key \"dv00\" is not looked up: kavlor looks up dv0-dv15"},
        {"zz7", {}, "key \"zz7\" is not looked up: kavlor looks up zz0, zz6, zz1, zz3-zz5"},
        // Beside a missing key, the guess names it.
        {"St3", {"st3"}, "key \"St3\" is not looked up; did you mean st3?"},
        {"s3", {"st3"}, "key \"s3\" is not looked up; did you mean st3?"},
        {"st33", {"st3"}, "key \"st33\" is not looked up; did you mean st3?"},
        {"sr3", {"st3"}, "key \"sr3\" is not looked up; did you mean st3?"},
        {"dr16", {"dr15"}, "key \"dr16\" is not looked up; did you mean dr15?"},
        {"dr16", {"dr1", "dr15"}, "key \"dr16\" is not looked up; did you mean dr1 or dr15?"},
        {"HP", {"hp"}, "key \"HP\" is not looked up; did you mean hp?"},
        // Two neighbours swapped are one slip, like one wrong letter.
        {"rd2", {"dr2"}, "key \"rd2\" is not looked up; did you mean dr2?"},
        {"la4", {"al4"}, "key \"la4\" is not looked up; did you mean al4?"},
        {"d1r0", {"dr10"}, "key \"d1r0\" is not looked up; did you mean dr10?"},
        {"dr01", {"dr10"}, "key \"dr01\" is not looked up; did you mean dr10?"},
        // Two slips are too many to guess: two swaps, or letters apart.
        {"rd01", {"dr10"}, nullptr},
        {"2dr", {"dr2"}, nullptr},
        // A swap holds both letters: one of them alone is a topic of its own.
        {"tq3", {"st3"}, nullptr},
        // Up to three guesses are named, the nearest first, then how many more there are.
        {"zz2",
         {"zz0", "zz1", "zz3"},
         "key \"zz2\" is not looked up; did you mean zz0, zz1 or zz3?"},
        {"zz2",
         {"zz0", "zz1", "zz3", "zz4"},
         "key \"zz2\" is not looked up; did you mean zz0, zz1, zz3 or 1 more?"},
        {"rd2",
         {"dr2", "re2", "ld2", "id2"},
         "key \"rd2\" is not looked up; did you mean dr2, ld2, re2 or 1 more?"},
        // A swap is nearer than a byte replaced.
        {"di2", {"dr2", "id2"}, "key \"di2\" is not looked up; did you mean id2 or dr2?"},
        // The slips.
        {"",
         {},
         "empty key: the line begins with two colons, and neither kavlor nor -h reaches it"},
        {"dv10 ", {"dv10"}, "key \"dv10 \" ends with a space; kavlor looks up \"dv10\""},
        {" dv10", {}, "key \" dv10\" begins with a space; kavlor looks up \"dv10\""},
        {"zz0\t", {}, "key \"zz0\\t\" ends with a tab; kavlor looks up \"zz0\""},
        {" he\t",
         {},
         "key \" he\\t\" begins with a space and ends with a tab; kavlor takes them as part of "
         "the key"},
        {" ", {}, "key \" \" is nothing but white space"},
        {"he ", {}, "key \"he \" ends with a space; kavlor takes it as part of the key"},
        {"dv8Devotion",
         {},
         "key \"dv8Devotion\" runs into its text; is the colon after dv8 missing?"},
        {"dv15x", {}, "key \"dv15x\" runs into its text; is the colon after dv15 missing?"},
        {"zz0Title", {}, "key \"zz0Title\" runs into its text; is the colon after zz0 missing?"},
        {"spfx", {}, "key \"spfx\" runs into its text; is the colon after spf missing?"},
        // The colon forgotten where French puts a space before it.
        {"dr1\xc3\x89lan ",
         {"dr1"},
         "key \"dr1\xc3\x89lan \" runs into its text; is the colon after dr1 missing?"},
        {"dv8Devotion\t",
         {},
         "key \"dv8Devotion\\t\" runs into its text; is the colon after dv8 missing?"},
        {" dv8Devotion",
         {},
         "key \" dv8Devotion\" begins with a space; kavlor takes it as part of the key"},
        // Topics that -h shows only with kavlor's own texts.
        {"dr",
         {},
         "help topic \"dr\" begins with dr like kavlor's own keys, so -hdr shows it only among "
         "them"},
        {"drive",
         {},
         "help topic \"drive\" begins with dr like kavlor's own keys, so -hdr shows it only among "
         "them"},
        {"zz",
         {},
         "help topic \"zz\" begins with zz like kavlor's own keys, so -hzz shows it only among "
         "them"},
        {"spell",
         {},
         "help topic \"spell\" begins with sp like kavlor's own keys, so -hsp shows it only among "
         "them"},
        {"tl",
         {},
         "help topic \"tl\" begins with tl like kavlor's own keys, so -htl shows it only among "
         "them"},
    };
    for (const row& r : rows) {
        // Adds the row's key to the message of each failure in this round of the loop.
        SCOPED_TRACE("\"" + r.key + "\"");
        const std::string file = every_key_but(r.missing);
        // The key under test goes after the last line, so its line is the number of newlines plus
        // one: 181 in a full file, 177 when four keys are left out.
        const int line = static_cast<int>(std::count(file.begin(), file.end(), '\n')) + 1;
        const checked c = check_contents(file + ":" + r.key + ":x\n");
        const std::string topic = "\nx.str: help topics (only -h shows them): ";
        const std::string at = "\nx.str:" + std::to_string(line) + ": ";
        if (r.finding == nullptr) {
            // The newline on either side makes this match a whole line, so the key must be the
            // only topic listed.
            EXPECT_NE(c.report.find(topic + shown_key(r.key) + "\n"), std::string::npos)
                << c.report;
            EXPECT_EQ(c.report.find(at), std::string::npos) << c.report;
        } else {
            EXPECT_NE(c.report.find(at + r.finding + "\n"), std::string::npos) << c.report;
            EXPECT_EQ(c.report.find("help topics"), std::string::npos) << c.report;
        }
    }
}

TEST(KeyVerdicts, EachLineOfTheKeyHasItsFinding) {
    const std::string file = every_key_string_file();
    const int last = static_cast<int>(std::count(file.begin(), file.end(), '\n'));
    const checked c = check_contents(file + ":dr16:a\n# between\n:dr16:b\n");
    const std::string finding = ": key \"dr16\" is not looked up: kavlor looks up dr0-dr15\n";
    // The second finding follows straight on the newline of the first, so nothing may stand
    // between them. The comment line counts as a line without getting a finding, hence +1 and +3.
    EXPECT_NE(c.report.find("\nx.str:" + std::to_string(last + 1) + finding +
                            "x.str:" + std::to_string(last + 3) + finding),
              std::string::npos)
        << c.report;
}

TEST(KeyVerdicts, KeysOfMegabytesAreJudgedAndShownByTheirStart) {
    // A key runs to the next colon, however far: the report shows its start and length.
    const std::string key = "dr7" + std::string(5000000, 'x') + " ";
    // The first key has 3 + 5000000 + 1 bytes and ends with a space, yet the text run into dr7
    // decides its verdict. The second shares no beginning with a looked-up key, so it is a plain
    // topic.
    const checked c = check_contents(every_key_string_file() + ":" + key +
                                     ":t\n:" + std::string(3000000, 'h') + ":t\n");
    // The key follows 180 lines, and its shown start is dr7 and 45 more letters, which fill the
    // limit of 48. The message of a failure is cut to 2000 bytes, so a report that did print a
    // whole key would not flood the output.
    EXPECT_NE(c.report.find("\nx.str:181: key \"dr7" + std::string(shown_text_limit - 3, 'x') +
                            "\"... (5000004 bytes) runs into its text; is the colon after dr7 "
                            "missing?\n"),
              std::string::npos)
        << c.report.substr(0, 2000);
    EXPECT_NE(c.report.find("\nx.str: help topics (only -h shows them): \"" +
                            std::string(shown_text_limit, 'h') + "\"... (3000000 bytes)\n"),
              std::string::npos)
        << c.report.substr(0, 2000);
    // Catches a key printed in full anywhere else in the report, which the two searches above
    // would miss.
    EXPECT_LT(c.report.size(), 2000u);
}

}  // namespace
