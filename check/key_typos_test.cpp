/*
 * Checks, through the finished report, how a key that is never looked up is classed: as a help
 * topic, or as a slip with a finding at its line. Each row builds a file with the full set of keys
 * less a few, appends the odd key as its last line, and searches the report for the exact text.
 * Leaving keys out matters because the wording changes when a similar key is missing: a guess at
 * that key takes the place of the general explanation.
 */
#include "check/key_typos.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/string_file_report.hpp"
#include "tests/support/checked_report.hpp"
#include "tests/support/every_key_file.hpp"

namespace {

// The file with every key but `missing`, which stand last in the list of keys if at all.
std::string every_key_but(const std::vector<std::string>& missing) {
    std::string file;
    const std::string all = every_key_string_file();
    std::size_t start = 0;
    // Walks the file line by line, each taken with its line break so that the kept ones can be
    // joined again unchanged. Text after the last break would be lost, so the file has to end in
    // one.
    for (std::size_t end = all.find('\n'); end != std::string::npos;
         start = end + 1, end = all.find('\n', start)) {
        const std::string line = all.substr(start, end + 1 - start);
        bool dropped = false;
        for (const std::string& key : missing) {
            // Matching the colons on both sides keeps the drop exact: leaving out dr1 removes the
            // line that begins ":dr1:" and not those of dr10 to dr15.
            dropped = dropped || line.starts_with(":" + key + ":");
        }
        file += dropped ? "" : line;
    }
    return file;
}

TEST(KeyTypos, KeysThatKavlorNeverLooksUp) {
    struct row {
        std::string key;
        std::vector<std::string> missing;  // keys the file lacks
        const char* finding;  // the finding at the key's line; nullptr for a help topic
    };
    // The dr16 rows show how missing keys steer the finding. With none missing it names the range
    // dr0-dr15; with dr15 missing it suggests that key, one byte replaced; with dr1 missing as
    // well it suggests both, since dr16 is also dr1 with one byte added.
    const row rows[] = {
        {"op", {}, nullptr},
        {"hpx", {}, nullptr},
        {"hpx", {"hp"}, nullptr},  // a page of -h alone, whether or not hp is there
        {"he", {"hp"}, nullptr},   // one byte is half of a key of two
        {"h", {}, nullptr},
        {"x7", {}, nullptr},
        {"Hp",
         {},
         "key \"Hp\" is never looked up: keys are case sensitive, and kavlor looks up hp"},
        {"SPF",
         {},
         "key \"SPF\" is never looked up: keys are case sensitive, and kavlor looks up spf"},
        {"Dr5",
         {},
         "key \"Dr5\" is never looked up: keys are case sensitive, and kavlor looks up dr5"},
        {"dr16", {}, "key \"dr16\" is never looked up: kavlor looks up dr0-dr15"},
        {"DR16", {}, "key \"DR16\" is never looked up: kavlor looks up dr0-dr15"},
        {"cd0", {}, "key \"cd0\" is never looked up: kavlor looks up cd1-cd20, cd51-cd70"},
        {"cd71", {}, "key \"cd71\" is never looked up: kavlor looks up cd1-cd20, cd51-cd70"},
        {"id-1", {}, "key \"id-1\" is never looked up: kavlor looks up id1-id20"},
        {"dv00", {}, "key \"dv00\" is never looked up: kavlor looks up dv0-dv15"},
        {"zz7", {}, "key \"zz7\" is never looked up: kavlor looks up zz0, zz6, zz1, zz3-zz5"},
        // Beside a missing key, the guess names it.
        {"St3", {"st3"}, "key \"St3\" is never looked up; did you mean st3?"},
        {"s3", {"st3"}, "key \"s3\" is never looked up; did you mean st3?"},
        {"st33", {"st3"}, "key \"st33\" is never looked up; did you mean st3?"},
        {"sr3", {"st3"}, "key \"sr3\" is never looked up; did you mean st3?"},
        {"dr16", {"dr15"}, "key \"dr16\" is never looked up; did you mean dr15?"},
        {"dr16", {"dr1", "dr15"}, "key \"dr16\" is never looked up; did you mean dr1 or dr15?"},
        {"HP", {"hp"}, "key \"HP\" is never looked up; did you mean hp?"},
        // The slips.
        {"",
         {},
         "empty key: the line begins with two colons, and neither kavlor nor -h reaches it"},
        {"dv10 ", {"dv10"}, "key \"dv10 \" ends with a space; kavlor looks up \"dv10\""},
        {" dv10", {}, "key \" dv10\" begins with a space; kavlor looks up \"dv10\""},
        {"zz0\t", {}, "key \"zz0\\x09\" ends with a tab; kavlor looks up \"zz0\""},
        {" he\t",
         {},
         "key \" he\\x09\" begins with a space and ends with a tab; kavlor takes them as part of "
         "the key"},
        {" ", {}, "key \" \" is nothing but white space"},
        {"he ", {}, "key \"he \" ends with a space; kavlor takes it as part of the key"},
        {"dv8Devotion",
         {},
         "key \"dv8Devotion\" runs into its text; is the colon after dv8 missing?"},
        {"dv15x", {}, "key \"dv15x\" runs into its text; is the colon after dv15 missing?"},
        {"zz0Title", {}, "key \"zz0Title\" runs into its text; is the colon after zz0 missing?"},
        {"spfx", {}, "key \"spfx\" runs into its text; is the colon after spf missing?"},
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
        SCOPED_TRACE("\"" + r.key + "\"");
        const std::string file = every_key_but(r.missing);
        const int line = static_cast<int>(std::count(file.begin(), file.end(), '\n')) + 1;
        const checked c = check_contents(file + ":" + r.key + ":x\n");
        // The line breaks at both ends make this a whole line of the report, so the key must be
        // the only topic listed.
        const std::string topic = "\nhelp topics (only -h shows them): " + r.key + "\n";
        const std::string at = "\nx.str:" + std::to_string(line) + ": ";
        // Both branches also check that the other outcome is absent, so a key cannot pass by being
        // reported as a topic and as a slip at once.
        if (r.finding == nullptr) {
            EXPECT_NE(c.report.find(topic), std::string::npos) << c.report;
            EXPECT_EQ(c.report.find(at), std::string::npos) << c.report;
        } else {
            EXPECT_NE(c.report.find(at + r.finding + "\n"), std::string::npos) << c.report;
            // The plural matters: findings such as the one for "drive" contain "help topic"
            // themselves, and only the list's heading has "help topics".
            EXPECT_EQ(c.report.find("help topics"), std::string::npos) << c.report;
        }
    }
}

TEST(KeyTypos, EachLineOfTheKeyHasItsFinding) {
    const std::string file = every_key_string_file();
    // Counts the breaks, which is the number of the file's last line. The two dr16 lines therefore
    // stand at last + 1 and last + 3, with the comment line between them.
    const int last = static_cast<int>(std::count(file.begin(), file.end(), '\n'));
    const checked c = check_contents(file + ":dr16:a\n# between\n:dr16:b\n");
    const std::string finding = ": key \"dr16\" is never looked up: kavlor looks up dr0-dr15\n";
    // Joined into one string, the two findings must follow each other directly and in file order,
    // so a repeated key is neither merged into one finding nor reported out of turn.
    EXPECT_NE(c.report.find("\nx.str:" + std::to_string(last + 1) + finding +
                            "x.str:" + std::to_string(last + 3) + finding),
              std::string::npos)
        << c.report;
}

}  // namespace
