/*
 * Checks the escaping of names, first with single bytes and then with whole names in which plain
 * and escaped bytes meet. The expected spellings are written out rather than computed, so a slip
 * in the octal arithmetic cannot repeat itself here.
 */
#include "base/printable_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte, against what a terminal must receive for it: the named escapes, three octal
// digits for the other control bytes, and the byte itself for the rest.
TEST(PrintableName, EveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        // Built with a length, so that byte 0 gives a string of one character.
        const std::string name(1, static_cast<char>(byte));
        std::string expected;
        if (byte == '\n') {
            expected = "\\n";
        } else if (byte == '\t') {
            expected = "\\t";
        } else if (byte == '\r') {
            expected = "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Indexed by the byte itself. Slots 9, 10 and 13 are not read, because the branches
            // above take tab, line feed and carriage return.
            static const char* const octal[] = {
                "\\000", "\\001", "\\002", "\\003", "\\004", "\\005", "\\006", "\\007",
                "\\010", "",      "",      "\\013", "\\014", "",      "\\016", "\\017",
                "\\020", "\\021", "\\022", "\\023", "\\024", "\\025", "\\026", "\\027",
                "\\030", "\\031", "\\032", "\\033", "\\034", "\\035", "\\036", "\\037"};
            // 0x7F lies far beyond the 32 entries, so it must be picked out before the table is
            // indexed.
            expected = byte == 0x7F ? "\\177" : octal[byte];
        } else {
            expected = name;
        }
        EXPECT_EQ(printable_name(name), expected) << "byte " << byte;
    }
}

TEST(PrintableName, Names) {
    struct row {
        const char* name;
        std::string_view in;
        const char* shown;
    };
    // The UTF-8 literal is split before its e, which is a hex digit and would otherwise be read as
    // part of \x9f.
    const row rows[] = {
        {"plain path", "out/profiles.txt", "out/profiles.txt"},
        {"empty", "", ""},
        {"screen clear and forged line", "nope/\x1b[2J\nfake: success",
         "nope/\\033[2J\\nfake: success"},
        {"UTF-8 stays",
         "Gr\xc3\xbc\xc3\x9f"
         "e.txt",
         "Gr\xc3\xbc\xc3\x9f"
         "e.txt"},
        {"backslash stays", "a\\b", "a\\b"},
        {"NUL inside a view", std::string_view("a\0b", 3), "a\\000b"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(printable_name(r.in), r.shown) << r.name;
    }
}

}  // namespace
