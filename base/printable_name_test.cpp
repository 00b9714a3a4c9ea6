#include "base/printable_name.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex_escape(int byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
    return escape;
}

// Every byte alone, against what a terminal must receive for it: the named escapes, \xNN for
// the other controls and for every byte from 0x80 up, which alone is no UTF-8, and the byte
// itself for the rest.
TEST(PrintableName, EveryByteAlone) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string name(1, static_cast<char>(byte));
        std::string expected;
        if (byte == '\n') {
            expected = "\\n";
        } else if (byte == '\t') {
            expected = "\\t";
        } else if (byte == '\r') {
            expected = "\\r";
        } else if (byte == '\\') {
            expected = "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            expected = hex_escape(byte);
        } else {
            expected = name;
        }
        EXPECT_EQ(printable_name(name), expected) << "byte " << byte;
    }
}

// Every sequence of two bytes that begins with C2: U+0080 to U+009F are the C1 controls (C2
// 9B is CSI), escaped; U+00A0 up are letters and signs.
TEST(PrintableName, TheC1ControlsOfUtf8) {
    for (int second = 0x80; second <= 0xBF; ++second) {
        const std::string name = {'\xC2', static_cast<char>(second)};
        const std::string expected = second < 0xA0 ? "\\xC2" + hex_escape(second) : name;
        EXPECT_EQ(printable_name(name), expected) << "C2 " << second;
    }
}

TEST(PrintableName, Names) {
    struct row {
        const char* name;
        std::string_view in;
        const char* shown;
    };
    const row rows[] = {
        {"plain path", "out/profiles.txt", "out/profiles.txt"},
        {"empty", "", ""},
        {"screen clear and forged line", "nope/\x1b[2J\nfake: success",
         "nope/\\x1B[2J\\nfake: success"},
        {"UTF-8 stays",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x8e\xb2.txt",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x8e\xb2.txt"},
        {"CSI in UTF-8",
         "nope/\xc2\x9b"
         "2J",
         "nope/\\xC2\\x9B2J"},
        {"CSI alone",
         "nope/\x9b"
         "2J",
         "nope/\\x9B2J"},
        {"Latin-1", "W\xe4hle", "W\\xE4hle"},
        {"a letter cut short", "a\xc3", "a\\xC3"},
        {"an overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"backslash", "a\\x41", "a\\\\x41"},
        {"NUL inside a view", std::string_view("a\0b", 3), "a\\x00b"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(printable_name(r.in), r.shown) << r.name;
    }
}

TEST(Utf8SequenceLength, AtTheEdgesOfEachForm) {
    struct row {
        std::string_view text;
        std::size_t length;
    };
    const row rows[] = {
        {"a", 1},
        {std::string_view("\0", 1), 1},
        {"\x7f", 1},
        {"\x80", 0},
        {"\xc1\xbf", 0},  // overlong
        {"\xc2\x80", 2},
        {"\xdf\xbf", 2},
        {"\xc2", 0},
        {"\xc2"
         "a",
         0},
        {"\xe0\x9f\xbf", 0},  // overlong
        {"\xe0\xa0\x80", 3},
        {"\xed\x9f\xbf", 3},
        {"\xed\xa0\x80", 0},  // a surrogate
        {"\xef\xbf\xbf", 3},
        {"\xe2\x82", 0},
        {"\xf0\x8f\xbf\xbf", 0},  // overlong
        {"\xf0\x90\x80\x80", 4},
        {"\xf4\x8f\xbf\xbf", 4},
        {"\xf4\x90\x80\x80", 0},  // past U+10FFFF
        {"\xf5\x80\x80\x80", 0},
        {"\xff", 0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(utf8_sequence_length(r.text, 0), r.length) << printable_name(r.text);
    }
}

}  // namespace
