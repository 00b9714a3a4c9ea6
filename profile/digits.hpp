// Conversions between values and the characters of a profile's code and keys.
#pragma once

#include <cstdint>

// The worth of one code character: '0'..'9' give 0..9, other bytes their code minus 55;
// anything that would be negative (bytes below '0', bytes above 127) gives 0.
std::int32_t hex_value(char ch);

// The code character for a value: '0'..'9' for 0..9, otherwise the byte value + 55.
char hex_digit(std::int32_t value);

// Enough for "-2147483648" and its terminator.
constexpr int decimal_buffer_size = 12;

// Writes `value` in decimal, without leading zeros, into `buffer` with a terminator, and
// returns `buffer`.
char* format_decimal(std::int32_t value, char* buffer);
