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
        std::string(200, '-') + "\r\n");
    const std::vector<std::string> notes = {
        "note: line 3: the text of zz1 is 77 columns wide, more than 76",
        "note: line 6: the text of op is 77 columns wide, more than 76",
        "note: line 7: the text of \"a b\" is 200 columns wide, more than 76",
    };
    std::vector<std::string> found;
    for (std::size_t at = c.report.find("note: "); at != std::string::npos;
         at = c.report.find("note: ", at + 1)) {
        found.push_back(c.report.substr(at, c.report.find('\n', at) - at));
    }
    EXPECT_EQ(found, notes) << c.report;
}

}  // namespace
