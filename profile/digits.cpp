#include "profile/digits.hpp"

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
