// Conversions between values and the characters of a profile's code and keys.
#pragma once

#include <cstdint>

// Both conversions are inline, as a profile makes nine of them, and written as selections:
// a rolled code's characters are random, and a branch on them would be mispredicted.

// The worth of one code character: '0'..'9' give 0..9, other bytes their code minus 55;
// anything that would be negative (bytes below '0', bytes above 127) gives 0.
inline std::int32_t hex_value(char ch) {
    const auto code = static_cast<std::int32_t>(static_cast<signed char>(ch));
    const bool decimal = static_cast<std::uint32_t>(code - '0') <= 9u;
    const std::int32_t value = code - (decimal ? '0' : 55);
    return value < 0 ? 0 : value;
}

// The code character for a value: '0'..'9' for 0..9, otherwise the byte value + 55.
inline char hex_digit(std::int32_t value) {
    const bool decimal = static_cast<std::uint32_t>(value) <= 9u;
    const std::uint32_t code = static_cast<std::uint32_t>(value) + (decimal ? '0' : 55u);
    return static_cast<char>(static_cast<unsigned char>(code));
}

// Enough for "-2147483648" and its terminator.
constexpr int decimal_buffer_size = 12;

// Writes `value` in decimal, without leading zeros, into `buffer` with a terminator, and
// returns `buffer`.
char* format_decimal(std::int32_t value, char* buffer);
