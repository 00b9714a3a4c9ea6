/*
 * Counts the bytes whose top two bits are not 10, so C3 BC adds one.
 */
#include "check/utf8_width.hpp"

#include <algorithm>

std::size_t utf8_width(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}
