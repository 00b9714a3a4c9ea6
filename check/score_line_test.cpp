#include "check/score_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/keys.hpp"
#include "check/string_file_report.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/checked_report.hpp"
#include "tests/support/every_key_file.hpp"

namespace {

// The file with every key, its spf entry replaced by one for each of `texts`, all of them
// at the top, each on its own line.
std::string with_score_texts(const std::vector<std::string>& texts) {
    std::string file;
    for (const std::string& text : texts) {
        file += ":spf:" + text + "\n";
    }
    return file + replaced(every_key_string_file(), ":spf:spf %s\n", "");
}

TEST(ScoreLine, ScoreFormats) {
    struct row {
        std::string text;
        const char* note;  // nullptr when the text shows the score once as written and fits
    };
    const std::string umlauts = repeat("\xC3\xBC", 73);  // a column each
    const row rows[] = {
        {"score %s", nullptr},
        {"%-6.3s %% of 5", nullptr},
        {"%.3s", nullptr},
        {"%s %.0s", nullptr},  // shows the score once
        {"", "no %s, so the score is not shown"},
        {"no conversion", "no %s, so the score is not shown"},
        {"%.0s", "every %s has a precision of 0, so the score is not shown"},
        {"%5.0s and %.s", "every %s has a precision of 0, so the score is not shown"},
        {"%.2s", "a precision below 3 cuts the score short"},
        {"%.1s %-4.2s",
         "the score is shown 2 times; precisions below 3 cut the score short 2 times"},
        // Each stray % names its fix: %% for a % of its own, %s for a conversion.
        {"%d",
         "no %s, so the score is not shown; one % begins neither %s nor %% and is printed "
         "as it stands; did you mean %s?"},
        {"%S",
         "no %s, so the score is not shown; one % begins neither %s nor %% and is printed "
         "as it stands; did you mean %s?"},
        {"%s of 5 %-5.1S",
         "one % begins neither %s nor %% and is printed as it stands; did you mean %s?"},
        {"%s%s", "the score is shown 2 times"},
        {"%s 100%", "one % begins neither %s nor %% and is printed as it stands; write %% for a %"},
        {"%s 100% %-",
         "2 % begin neither %s nor %% and are printed as they stand; write %% for a %"},
        {"%s % %S",
         "2 % begin neither %s nor %% and are printed as they stand; write %% for a %; did you "
         "mean %s?"},
        {"\x01\x02\x03 %s", nullptr},  // bytes of the text's own are no score
        {"%99999999999s",
         "no %s, so the score is not shown; one % begins neither %s nor %% and "
         "is printed as it stands; did you mean %s?"},
        // The score "0.0" to "5.0" takes three columns; the line may take 76.
        {"%2147483647s|", "the score line is 2147483648 columns wide, more than 76"},
        {"%.2147483647s", nullptr},
        {"Score %70s", nullptr},
        {"Score %71s", "the score line is 77 columns wide, more than 76"},
        {"%-80.1s",
         "a precision below 3 cuts the score short; the score line is 80 columns wide, more "
         "than 76"},
        {"%s" + std::string(73, '-'), nullptr},
        {"%s" + std::string(74, '-'), "the score line is 77 columns wide, more than 76"},
        // Each %% writes a % and takes its column.
        {"%s" + std::string(71, '-') + "%%", nullptr},
        {"%s" + std::string(72, '-') + "%%%%", "the score line is 77 columns wide, more than 76"},
        {umlauts + "%s", nullptr},
        {umlauts + "\xC3\xBC%s", "the score line is 77 columns wide, more than 76"},
        // Columns as a terminal shows them: letters of two, accents of none, tab stops.
        {repeat("\xE6\xBC\xA2", 36) + "%s", nullptr},
        {repeat("\xE6\xBC\xA2", 37) + "%s", "the score line is 77 columns wide, more than 76"},
        {repeat("e\xCC\x81", 73) + "%s", nullptr},
        {std::string(64, '-') + "\t%s", nullptr},
        {std::string(72, '-') + "\t%s", "the score line is 83 columns wide, more than 76"},
        {"%s\t" + std::string(68, '-'), nullptr},
        {"%s\t" + std::string(69, '-'), "the score line is 77 columns wide, more than 76"},
        {"%s%2147483647s%2147483647s",
         "the score is shown 3 times; the score line is 4294967297 columns wide, more than 76"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const checked c = check_contents(with_score_texts({r.text}));
        const std::string note =
            "x.str:1: spf " + quoted_text(r.text) + ": " + (r.note ? r.note : "");
        if (r.note == nullptr) {
            EXPECT_EQ(c.report.find(": spf "), std::string::npos) << c.report;
        } else {
            EXPECT_NE(c.report.find("\n" + note + "\n"), std::string::npos) << c.report;
        }
        EXPECT_EQ(c.status, check_passed);  // a note, not a failure
    }
}

TEST(ScoreLine, TheSpfTextsOfAFileMakeOneScoreLine) {
    // kavlor writes every spf text, each expanded, one after the other on one line.
    struct row {
        std::vector<std::string> texts;
        const char* note;
    };
    const row rows[] = {
        {{"Score: ", "%s"}, nullptr},
        {{"Score: %s", " of 5.0"}, nullptr},
        {{"%s", "%s"}, "the score is shown 2 times"},
        {{"Score", "of 5"}, "no %s, so the score is not shown"},
        {{"%.0s", "%.2s", "x"}, "a precision below 3 cuts the score short"},
        {{std::string(40, 'a'), "%s" + std::string(36, 'b')},
         "the score line is 79 columns wide, more than 76"},
        {{"100%", "%s"},
         "one % begins neither %s nor %% and is printed as it stands; write %% for a %"},
        // A tab's stop depends on the texts before it on the line.
        {{std::string(70, 'a'), "\t%s"}, nullptr},
        {{std::string(72, 'a'), "\t%s"}, "the score line is 83 columns wide, more than 76"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.texts.front() + "|" + r.texts.back());
        const checked c = check_contents(with_score_texts(r.texts));
        std::string lines;
        for (std::size_t i = 1; i <= r.texts.size(); ++i) {
            lines += (i == 1 ? "" : i == r.texts.size() ? " and " : ", ") + std::to_string(i);
        }
        const std::string note = "\nx.str:1: spf on lines " + lines +
                                 ", one score line: " + (r.note ? r.note : "") + "\n";
        if (r.note == nullptr) {
            EXPECT_EQ(c.report.find(": spf "), std::string::npos) << c.report;
        } else {
            EXPECT_NE(c.report.find(note), std::string::npos) << c.report;
        }
    }
}

}  // namespace
