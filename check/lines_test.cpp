/*
 * Tests the width arithmetic by calling it directly, and the findings about lines by checking
 * whole string files built in memory and reading the report that comes back. The report names the
 * file x.str, and a shared helper picks out its numbered lines, so findings without a line number
 * never enter a comparison. The slip tests put a row's lines after a file that holds every key, or
 * a byte-order mark before it, and compare the complete list of numbered findings. An unexpected
 * finding therefore fails a test as surely as a missing one. The width test builds a small file of
 * its own and compares just the notes about width.
 */
#include "check/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/checked_report.hpp"
#include "tests/support/every_key_file.hpp"

namespace {

// The report's findings about lines, each whole, in the report's order.
std::vector<std::string> line_findings_of(const std::string& report) {
    std::vector<std::string> found;
    for (std::size_t start = 0, end; start < report.size(); start = end + 1) {
        end = report.find('\n', start);
        const std::string line = report.substr(start, end - start);
        // The prefix is six characters long, so line[6] is the first character after its colon. A
        // digit there marks a finding about a line; a finding about the whole file has something
        // else there and is dropped. The size test comes first so that a bare prefix is not read
        // past its last character.
        if (line.starts_with("x.str:") && line.size() > 6 && line[6] >= '0' && line[6] <= '9') {
            found.push_back(line);
        }
    }
    return found;
}

std::string times(std::string_view text, int n) {
    return repeat(text, n);
}

TEST(TextWidth, ColumnsAsATerminalShowsThem) {
    struct row {
        const char* name;
        std::string text;
        std::size_t width;
    };
    // Width is the column reached from column 1, less 1. For "ab\tc" the letters reach column 3,
    // the tab 9 and the c 10, which makes 9. The rows with accents, zero-width spaces and CJK
    // letters need a C library that has C.UTF-8: without it each character counts one, and the 60
    // CJK letters would give 60 instead of 120. The controls before a b are written in octal,
    // which ends after three digits; a hexadecimal escape would take the b as one more digit.
    const row rows[] = {
        {"nothing", "", 0},
        {"ASCII", "Drive: none", 11},
        {"an umlaut: two bytes, one column", "F\xC3\xBChrung", 7},
        {"sharp s, euro sign and en dash", "\xC3\x9F\xE2\x82\xAC\xE2\x80\x93", 3},
        {"bytes that are no UTF-8: a column each", "\xFF\xFE", 2},
        {"combining accents take none", times("e\xCC\x81", 70), 70},
        {"zero-width spaces take none", times("\xE2\x80\x8B", 80), 0},
        {"CJK letters take two", times("\xE6\xBC\xA2", 60), 120},
        {"a tab reaches the next multiple of 8", "ab\tc", 9},
        {"a tab at a stop moves a whole stop", "abcdefgh\tc", 17},
        {"a tab after wide letters", "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\tx", 9},
        {"a control moves nothing", "a\033b", 2},
        {"a C1 control moves nothing", "a\302\233b", 2},
    };
    for (const row& r : rows) {
        EXPECT_EQ(text_width(r.text), r.width) << r.name;
    }
    // From every column a tab reaches the next stop: 9, 17, 25.
    for (std::size_t column = 1; column <= 24; ++column) {
        // A tab moves at least one column: from 8 it reaches 9, but from 9, itself a stop, it goes
        // on to 17.
        EXPECT_EQ(column_after(column, "\t"), (column - 1) / 8 * 8 + 9) << column;
    }
}

TEST(LineSlips, EachAtItsLineAndColumn) {
    struct row {
        const char* name;
        std::string lines;                  // what follows the file of every key
        std::vector<std::string> findings;  // LINE: message, the first line being 1
    };
    // A column counts from the start of the line, key and colons included: in ":op:abc\t\xFF" the
    // text starts at column 5, abc reaches 8 and the tab 9. One letter more puts the tab at column
    // 9, and it reaches 17. Bytes are counted one by one where UTF-8 is not well formed: 2, 3, 4
    // and 2 make 11, reported as the first and 10 more. Lines with a NUL inside are given with
    // their length, since a string made from a bare literal ends at its first NUL; the length
    // includes the line feed and has to change with the literal. An empty list demands that the
    // report say nothing about any line.
    const row rows[] = {
        // Columns of a place in a line: a tab to the next stop, a letter of two bytes one.
        {"after a tab from the eighth column",
         ":op:abc\t\xFF\n",
         {"1:9: \\xFF is not valid UTF-8; kavlor shows it as it stands"}},
        {"after a tab from the seventh column",
         ":op:ab\t\xFF\n",
         {"1:9: \\xFF is not valid UTF-8; kavlor shows it as it stands"}},
        {"after a tab from the ninth column",
         ":op:abcd\t\xFF\n",
         {"1:17: \\xFF is not valid UTF-8; kavlor shows it as it stands"}},
        {"after a letter of two bytes",
         ":op9:\xC3\xA9\xFF\n",
         {"1:7: \\xFF is not valid UTF-8; kavlor shows it as it stands"}},
        {"after letters of two columns",
         ":op:\xE6\xBC\xA2\xE6\xBC\xA2\xFF\n",
         {"1:9: \\xFF is not valid UTF-8; kavlor shows it as it stands"}},
        {"in the key",
         ":o\xFFp:x\n",
         {"1:3: \\xFF is not valid UTF-8; kavlor shows it as it stands"}},
        {"Latin-1 after UTF-8 and a tab",
         ":op:\xC3\xBC\tx\xFC\xDF\n",
         {"1:10: \\xFC and 1 more byte of the line are not valid UTF-8; kavlor shows them as "
          "they stand"}},
        {"UTF-8 that is not well formed",
         ":op:\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82\n",
         {"1:5: \\xC0 and 10 more bytes of the line are not valid UTF-8; kavlor shows them as "
          "they stand"}},
        {"UTF-8 of every length", ":op:\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x8E\xB2\n", {}},
        {"Latin-1 in a comment is never shown", "# W\xC3\xA4hle \xE4\n", {}},
        // A NUL byte ends what kavlor reads of a line.
        {"a NUL in a key",
         std::string(":zz0\0junk:x\n", 12),
         {"1:5: a NUL byte before the second colon, so the line is not an entry: kavlor reads "
          "a line only up to its first NUL"}},
        {"a NUL in a text",
         std::string(":op:abc\0def\n", 12),
         {"1:8: a NUL byte ends the text of op here; kavlor shows nothing after it"}},
        {"bytes after a NUL are not read",
         std::string(":op:abc\0\xFF\n", 10),
         {"1:8: a NUL byte ends the text of op here; kavlor shows nothing after it"}},
        {"a NUL in a colon line without a second colon",
         std::string(":zz1 \0x\n", 8),
         {"1: no second colon, so the line is not an entry; is the colon after zz1 missing?",
          "1:6: a NUL byte: kavlor reads a line only up to its first NUL"}},
        {"a NUL in a comment is never read", std::string("# a\0:b:\n", 8), {}},
        // Lines that look like entries and are none.
        {"the second colon missing",
         ":dr10 Drive high\n",
         {"1: no second colon, so the line is not an entry; is the colon after dr10 missing?"}},
        {"a colon line of a key alone",
         ":zz1\n",
         {"1: no second colon, so the line is not an entry; is the colon after zz1 missing?"}},
        // And the first colon: a line that begins with a looked-up key and a colon.
        {"the first colon missing",
         "dr4:\xC3\x89lan : texte\ncd10:x\nzz0:\n",
         {"1: no colon at the start, so the line is not an entry; is the colon before dr4 "
          "missing?",
          "2: no colon at the start, so the line is not an entry; is the colon before cd10 "
          "missing?",
          "3: no colon at the start, so the line is not an entry; is the colon before zz0 "
          "missing?"}},
        {"comments that begin with a key",
         "dr4 is the drive\ndr4x: more\nop: the options\n # zz0:\n",
         {}},
        {"colon lines that are comments",
         ":: and :notes\n:remember this\n",
         {"1: empty key: the line begins with two colons, and neither kavlor nor -h reaches it"}},
        {"white space before the colon",
         "  :op:x\n\t:op:x\n",
         {"1: the line begins with white space before its colon, so it is not an entry",
          "2: the line begins with white space before its colon, so it is not an entry"}},
        // Files pasted together: a byte-order mark in the middle.
        {"a byte-order mark before an entry",
         "\xEF\xBB\xBF:op:x\n",
         {"1: the line begins with a byte-order mark, so it is not an entry; delete the mark "
          "(were files joined?)"}},
        {"a byte-order mark before a comment",
         "\xEF\xBB\xBF# notes\n",
         {"1: the line begins with a byte-order mark, which kavlor takes as part of the line; "
          "delete the mark (were files joined?)"}},
        {"a byte-order mark before a line without a second colon",
         "\xEF\xBB\xBF:zz1\n",
         {"1: the line begins with a byte-order mark, which kavlor takes as part of the line; "
          "delete the mark (were files joined?)"}},
        // A line's findings about the whole of it first, then by column.
        {"findings of one line in order",
         std::string(":dr16:\xFF\tx\0y\n", 12),
         {"1: key \"dr16\" is not looked up: kavlor looks up dr0-dr15",
          "1:7: \\xFF is not valid UTF-8; kavlor shows it as it stands",
          "1:10: a NUL byte ends the text of dr16 here; kavlor shows nothing after it"}},
    };
    const std::string complete = every_key_string_file();
    const int first = static_cast<int>(std::count(complete.begin(), complete.end(), '\n'));
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const checked c = check_contents(complete + r.lines);
        std::vector<std::string> expected;
        // Only the line number is shifted. std::stoi stops at the first colon, and the rest, a
        // column included, is kept: with 100 lines before it, "1:9: ..." becomes "x.str:101:9:
        // ...".
        for (const std::string& finding : r.findings) {
            const std::size_t colon = finding.find(':');
            expected.push_back("x.str:" + std::to_string(first + std::stoi(finding)) +
                               finding.substr(colon));
        }
        // The whole lists are compared, order included, so the complete file must give no finding
        // about a line of its own.
        EXPECT_EQ(line_findings_of(c.report), expected) << c.report;
        EXPECT_EQ(c.status, 0) << "a slip is a note";
    }
}

TEST(LineSlips, AByteOrderMarkBeforeTheFirstLine) {
    struct row {
        std::string file;
        std::string finding;
    };
    const std::string complete = every_key_string_file();
    // The wording depends on whether the line would be an entry without its mark, so the first row
    // relies on the complete file beginning with an entry line. In the last row the mark also
    // keeps the line from beginning with a colon, so no second finding about its missing colon is
    // expected.
    const row rows[] = {
        {"\xEF\xBB\xBF" + complete,
         "x.str:1: the file begins with a byte-order mark, so the line is not an entry; save the "
         "file without one"},
        {"\xEF\xBB\xBF# texts\n" + complete,
         "x.str:1: the file begins with a byte-order mark, which kavlor takes as part of the "
         "line; save the file without one"},
        // No second colon: the line is no entry, mark or not.
        {"\xEF\xBB\xBF:zz1\n" + complete,
         "x.str:1: the file begins with a byte-order mark, which kavlor takes as part of the "
         "line; save the file without one"},
    };
    for (const row& r : rows) {
        const checked c = check_contents(r.file);
        EXPECT_EQ(line_findings_of(c.report), std::vector<std::string>{r.finding}) << c.report;
    }
}

TEST(WideTexts, TextsWiderThanATerminalLine) {
    // One column over the limit and exactly at it: a text of 76 columns gives no note, one of 77
    // does.
    const std::string wide(77, 'w');
    const std::string fits(76, 'f');
    const std::string accented = times("\xc3\xa9", 76);  // 76 letters of two bytes: fits
    // Lines as an editor counts them: each CR LF ends one.
    const std::vector<std::string> lines = {
        "# notes count lines from 1",
        ":zz0:" + fits,
        ":zz1:" + wide,
        "",
        ":hp:" + accented,
        ":op:" + accented + "e",
        ":a b:" + std::string(200, '-') + "\r",
        ":zz5:" + wide + "\r",
        // kavlor judges the score line as it expands it, not its text.
        ":spf:%s" + wide,
        // As a terminal shows them.
        ":ex:" + times("e\xCC\x81", 76),
        ":ex:" + times("\xE2\x80\x8B", 80),
        ":ra:" + times("\xE6\xBC\xA2", 39),
        ":ra:" + times("\xE6\xBC\xA2", 38),
        ":fi:" + std::string(10, '\t'),
    };
    std::string file;
    for (const std::string& line : lines) {
        file += line + "\n";
    }
    const checked c = check_contents(file);
    // A text is measured from column 1, without its key: ten tabs reach column 81, which is 80
    // columns, whereas from column 5, after ":fi:", they would add 76. The 39 CJK letters take 78
    // columns and get a note, the 38 take 76 and get none. The spf text is 79 columns wide and is
    // still absent, as wide_texts skips that key.
    const std::vector<std::string> notes = {
        "x.str:3: the text of zz1 is 77 columns wide, more than 76",
        "x.str:6: the text of op is 77 columns wide, more than 76",
        "x.str:7: the text of \"a b\" is 200 columns wide, more than 76",
        "x.str:8: the text of zz5 is 77 columns wide, more than 76",
        "x.str:12: the text of ra is 78 columns wide, more than 76",
        "x.str:14: the text of fi is 80 columns wide, more than 76",
    };
    std::vector<std::string> found;
    for (const std::string& finding : line_findings_of(c.report)) {
        // The file repeats keys and holds one with a space, so the report can have other findings
        // about its lines. Both phrases must occur for a finding to count as a note about width;
        // the others are left out, and the order of the report is kept.
        if (finding.find(" columns wide") != std::string::npos &&
            finding.find(": the text of ") != std::string::npos) {
            found.push_back(finding);
        }
    }
    EXPECT_EQ(found, notes) << c.report;
}

}  // namespace
