/*
 * Checks the conversions between values and characters in both directions. hex_value is compared
 * with a written table over all 256 bytes, then hex_digit is checked by itself and by feeding its
 * characters back into hex_value. format_decimal is checked at chosen values, including both ends
 * of the 32-bit range, and then against std::to_string on values spread over that range. The
 * functions keep no state, so the tests can run in any order.
 */
#include "profile/digits.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace {

TEST(HexValue, EveryByte) {
    // Written out sixteen bytes a row rather than computed: '0'-'9' are worth 0-9, every
    // other byte up to 127 its code less 55 (':' 3, 'A' 10, DEL 72), and the bytes below '0'
    // and above 127 (negative as a signed char) 0.
    std::array<int, 256> expected{};  // rows 0x00-0x2F and 0x80-0xFF: all 0
    const int rows[5][16] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 4, 5, 6, 7, 8},                   // 0x30: 0-9 :;<=>?
        {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},    // 0x40: @A-O
        {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},   // 0x50: P-Z [\]^_
        {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56},   // 0x60: `a-o
        {57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72}};  // 0x70: p-z {|}~ DEL
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 16; ++column) {
            // The rows start at byte 0x30, so row 1, column 1 is 0x41, 'A', with the value 10.
            expected[static_cast<std::size_t>(0x30 + 16 * row + column)] = rows[row][column];
        }
    }
    // An int counter can reach 256 and end the loop. It also serves as the index, because a char
    // above 127 may be negative.
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(hex_value(static_cast<char>(byte)), expected[static_cast<std::size_t>(byte)])
            << "byte " << byte;
    }
}

TEST(HexValue, NamedCharacters) {
    // '/' is 47, one below '0': the unsigned comparison in hex_value treats it as a letter, and 47
    // - 55 = -8 then becomes 0. 'a' is 97 and gives 42, so lower case is not folded into upper
    // case.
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
    // Only the way from value to character and back is exact. The other way loses characters: ':'
    // is worth 3, and hex_digit(3) is '3'.
    for (std::int32_t v = 0; v <= 35; ++v) {
        EXPECT_EQ(hex_value(hex_digit(v)), v) << v;
    }
}

TEST(FormatDecimal, Values) {
    // 0 must still give one digit, which is why the conversion loop runs before it tests. INT_MIN
    // is the longest text: 11 characters and the terminator fill the 12 bytes of the buffer.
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
    // The counter has 64 bits because the last step goes past INT_MAX. The step is 10158713, so
    // about 420 values are tried; as it ends in 3, the last digits run through all ten. INT_MAX
    // itself is not hit, but the table above has it.
    for (std::int64_t v = INT_MIN; v <= INT_MAX; v += 104729 * 97) {
        const auto value = static_cast<std::int32_t>(v);
        ASSERT_EQ(format_decimal(value, buffer), std::to_string(value));
    }
}

}  // namespace
