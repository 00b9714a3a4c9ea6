#include "profile/digits.hpp"

std::int32_t hex_value(char ch) {
    const auto code = static_cast<std::int32_t>(static_cast<signed char>(ch));
    const std::int32_t value = code >= '0' && code <= '9' ? code - '0' : code - 55;
    return value < 0 ? 0 : value;
}

char hex_digit(std::int32_t value) {
    if (value >= 0 && value <= 9) {
        return static_cast<char>('0' + value);
    }
    return static_cast<char>(static_cast<unsigned char>(static_cast<std::uint32_t>(value) + 55u));
}

char* format_decimal(std::int32_t value, char* buffer) {
    // Work on the magnitude unsigned, so the most negative value has one too.
    auto magnitude = static_cast<std::uint32_t>(value);
    char* p = buffer;
    if (value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    }
    char digits[10];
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
