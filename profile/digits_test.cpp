#include "profile/digits.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(HexValue, EveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        int expected;
        if (byte >= '0' && byte <= '9') {
            expected = byte - '0';
        } else if (byte < 55 || byte > 127) {
            expected = 0;  // below '0' or negative as a signed char
        } else {
            expected = byte - 55;
        }
        EXPECT_EQ(hex_value(static_cast<char>(byte)), expected) << "byte " << byte;
    }
}

TEST(HexValue, NamedCharacters) {
    const std::pair<char, int> rows[] = {{'0', 0},  {'9', 9},  {':', 3},  {'?', 8},    {'A', 10},
                                         {'C', 12}, {'F', 15}, {'Z', 35}, {'a', 42},   {'z', 67},
                                         {'\0', 0}, {' ', 0},  {'/', 0},  {'\x7f', 72}};
    for (const auto& [ch, value] : rows) {
        EXPECT_EQ(hex_value(ch), value) << "character " << int{ch};
    }
}

TEST(HexDigit, ValuesAndRoundTrip) {
    EXPECT_EQ(hex_digit(2), '2');
    EXPECT_EQ(hex_digit(9), '9');
    EXPECT_EQ(hex_digit(10), 'A');
    EXPECT_EQ(hex_digit(12), 'C');
    EXPECT_EQ(hex_digit(15), 'F');
    EXPECT_EQ(hex_digit(35), 'Z');
    for (std::int32_t v = 0; v <= 35; ++v) {
        EXPECT_EQ(hex_value(hex_digit(v)), v) << v;
    }
}

TEST(FormatDecimal, Values) {
    const std::pair<std::int32_t, const char*> rows[] = {{0, "0"},
                                                         {9, "9"},
                                                         {10, "10"},
                                                         {15, "15"},
                                                         {70, "70"},
                                                         {100, "100"},
                                                         {-1, "-1"},
                                                         {-15, "-15"},
                                                         {100000, "100000"},
                                                         {999999, "999999"},
                                                         {-999999, "-999999"},
                                                         {1000000, "1000000"},
                                                         {INT_MAX, "2147483647"},
                                                         {INT_MIN, "-2147483648"}};
    for (const auto& [value, text] : rows) {
        char buffer[decimal_buffer_size];
        EXPECT_STREQ(format_decimal(value, buffer), text);
    }
}

TEST(FormatDecimal, AgreesWithToStringAcrossTheRange) {
    char buffer[decimal_buffer_size];
    for (std::int64_t v = INT_MIN; v <= INT_MAX; v += 104729 * 97) {
        const auto value = static_cast<std::int32_t>(v);
        ASSERT_EQ(format_decimal(value, buffer), std::to_string(value));
    }
}

}  // namespace
