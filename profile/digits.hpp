// Conversions between values and the characters of a profile's code and keys.
#pragma once

#include <cstdint>

// The worth of one code character: '0'..'9' give 0..9, other bytes their code minus 55;
// anything that would be negative (bytes below '0', bytes above 127) gives 0. Inline: a
// profile makes nine conversions.
inline std::int32_t hex_value(char ch) {
    const auto code = static_cast<std::int32_t>(static_cast<signed char>(ch));
    const std::int32_t value = code >= '0' && code <= '9' ? code - '0' : code - ('A' - 10);
    return value < 0 ? 0 : value;
}

// The code character for a value: '0'..'9' for 0..9, otherwise the byte value + 55.
inline char hex_digit(std::int32_t value) {
    // Unsigned, so that a negative value is no digit and no sum overflows.
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint32_t code = v <= 9u ? v + '0' : v + ('A' - 10);
    return static_cast<char>(static_cast<unsigned char>(code));
}

// Enough for "-2147483648" and its terminator.
constexpr int decimal_buffer_size = 12;

// Writes `value` in decimal, without leading zeros, into `buffer` with a terminator, and
// returns `buffer`. Constexpr: the rating keys are written with it by the compiler.
constexpr char* format_decimal(std::int32_t value, char* buffer) {
    // Work on the magnitude unsigned, so the most negative value has one too.
    auto magnitude = static_cast<std::uint32_t>(value);
    char* p = buffer;
    if (value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    }
    char digits[10]{};
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    while (n > 0) {
        *p++ = digits[--n];
    }
    *p = '\0';
    return buffer;
}
