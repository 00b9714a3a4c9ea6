#include "check/wide_text_notes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/checked_report.hpp"

namespace {

TEST(WideTextNotes, TextsWiderThanATerminalLine) {
    const std::string wide(77, 'w');
    const std::string fits(76, 'f');
    std::string accented;  // 76 characters of two bytes each: fits
    for (int i = 0; i < 76; ++i) {
        accented += "\xc3\xa9";
    }
    const checked c = check_contents(
        "# notes count lines from 1\n"
        ":zz0:" +
        fits +
        "\n"
        ":zz1:" +
        wide +
        "\n"
        "\n"
        ":hp:" +
        accented +
        "\n"
        ":op:" +
        accented +
        "e\n"
        ":a b:" +
        std::string(200, '-') +
        "\r\n"
        // Lines are counted as an editor counts them: the CR LF above ends one.
        ":zz5:" +
        wide +
        "\r\n"
        // kavlor judges the score line as it expands it, not its text.
        ":spf:%s" +
        wide + "\n");
    const std::vector<std::string> notes = {
        "x.str:3: the text of zz1 is 77 columns wide, more than 76",
        "x.str:6: the text of op is 77 columns wide, more than 76",
        "x.str:7: the text of \"a b\" is 200 columns wide, more than 76",
        "x.str:8: the text of zz5 is 77 columns wide, more than 76",
    };
    std::vector<std::string> found;
    for (std::size_t at = c.report.find(" columns wide"); at != std::string::npos;
         at = c.report.find(" columns wide", at + 1)) {
        const std::size_t start = c.report.rfind('\n', at) + 1;
        if (c.report.find(": the text of ", start) < at) {
            found.push_back(c.report.substr(start, c.report.find('\n', at) - start));
        }
    }
    EXPECT_EQ(found, notes) << c.report;
}

}  // namespace
