/*
 * Puts each spf text in front of a string file that has every key, checks the result and searches
 * the report for a line that quotes the text and gives the expected note. For a row without a
 * note, no such line may appear.
 */
#include "check/score_format_note.hpp"

#include <gtest/gtest.h>

#include <string>

#include "check/shown_keys.hpp"
#include "check/string_file_report.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/checked_report.hpp"
#include "tests/support/every_key_file.hpp"

namespace {

TEST(ScoreFormatNote, ScoreFormats) {
    struct row {
        std::string text;
        const char* note;  // nullptr when the text shows the score once as written and fits
    };
    // Each is two bytes but one column: 73 of them and the score's three characters make exactly
    // 76 columns, where counting bytes would give 149.
    const std::string umlauts = repeat("\xC3\xBC", 73);  // a column each
    // Several rows stand on either side of the limit: "Score " takes 6 columns, so %70s makes 76
    // and %71s makes 77. The last row's width is 3 plus twice 2147483647, or 4294967297, which no
    // longer fits in 32 bits.
    const row rows[] = {
        {"score %s", nullptr},
        {"%-6.3s %% of 5", nullptr},
        {"", "no %s, so the score is not shown"},
        {"no conversion", "no %s, so the score is not shown"},
        {"%d",
         "no %s, so the score is not shown; one % begins neither %s nor %% and is printed "
         "as it stands"},
        {"%s%s", "2 %s conversions, so the score is shown 2 times"},
        {"%s 100%", "one % begins neither %s nor %% and is printed as it stands"},
        {"%s % %S", "2 % begin neither %s nor %% and are printed as they stand"},
        {"%99999999999s",
         "no %s, so the score is not shown; one % begins neither %s nor %% and "
         "is printed as it stands"},
        // The score "0.0" to "5.0" takes three columns; the line may take 76.
        {"%2147483647s|", "the score line is 2147483648 columns wide, more than 76"},
        {"%.2147483647s", nullptr},
        {"Score %70s", nullptr},
        {"Score %71s", "the score line is 77 columns wide, more than 76"},
        {"%-80.1s", "the score line is 80 columns wide, more than 76"},
        {"%s" + std::string(73, '-'), nullptr},
        {"%s" + std::string(74, '-'), "the score line is 77 columns wide, more than 76"},
        {umlauts + "%s", nullptr},
        {umlauts + "\xC3\xBC%s", "the score line is 77 columns wide, more than 76"},
        {"%s%2147483647s%2147483647s",
         "3 %s conversions, so the score is shown 3 times; the score line is 4294967297 "
         "columns wide, more than 76"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // The other keys are there so that a missing one cannot fail the check and hide what the
        // note does to the status.
        const std::string entry = ":spf:" + r.text + "\n";
        const checked c = check_contents(entry + every_key_string_file());
        const std::string report = replaced(c.report, "\n  ", " ");  // wrapped lines joined
        const std::string note = "spf " + quoted_text(r.text) + ": " + (r.note ? r.note : "");
        if (r.note == nullptr) {
            EXPECT_EQ(report.find("spf \""), std::string::npos) << c.report;
        } else {
            // Line breaks on both sides make the note a whole line, so a further problem joined to
            // it fails the row as well.
            EXPECT_NE(report.find("\n" + note + "\n"), std::string::npos) << c.report;
        }
        EXPECT_EQ(c.status, check_passed);  // a note, not a failure
    }
}

}  // namespace
