#include "text/format_expansion.hpp"

#include <climits>

namespace {

// Reads decimal digits at p into value; returns the byte after them, or nullptr when the
// number would not fit an int.
const char* read_number(const char* p, int& value) {
    value = 0;
    while (*p >= '0' && *p <= '9') {
        const int digit = *p - '0';
        // Tested before multiplying, since signed overflow is undefined. After 214748364 a digit 7
        // passes (2147483640 / 10 = 214748364), but an 8 does not (2147483639 / 10 = 214748363).
        if (value > (INT_MAX - digit) / 10) {
            return nullptr;
        }
        value = value * 10 + digit;
        ++p;
    }
    return p;
}

// Hands `count` spaces to `sink`; returns false as soon as the sink stops taking them.
bool write_spaces(text_sink sink, std::size_t count) {
    static constexpr char spaces[] =
        "                                                                ";
    constexpr std::size_t block = sizeof spaces - 1;
    while (count > 0) {
        const std::size_t n = count < block ? count : block;
        if (!sink(std::string_view(spaces, n))) {
            return false;
        }
        count -= n;
    }
    return true;
}

// For "%5.2s" and "3.7", length is 2 and padding 3: three spaces, then "3.".
bool write_conversion(text_sink sink, const string_conversion& conversion, const char* argument) {
    const std::size_t length = shown_length(conversion, std::strlen(argument));
    const std::size_t padding = padding_of(conversion, length);
    if (!conversion.left_justify && !write_spaces(sink, padding)) {
        return false;
    }
    if (!sink(std::string_view(argument, length))) {
        return false;
    }
    return !conversion.left_justify || write_spaces(sink, padding);
}

}  // namespace

// A failed parse may leave conversion partly filled, so its fields count only when the result is
// not null.
const char* parse_conversion(const char* p, string_conversion& conversion) {
    if (*p == '-') {
        conversion.left_justify = true;
        ++p;
    }
    p = read_number(p, conversion.width);
    if (p == nullptr) {
        return nullptr;
    }
    if (*p == '.') {
        // No digits after the dot give precision 0, not none, so "%.s" shows nothing.
        p = read_number(p + 1, conversion.precision);
        if (p == nullptr) {
            return nullptr;
        }
    }
    // The ending zero byte is refused here too, so a cut-off "%5" is never read past its end.
    return *p == 's' ? p + 1 : nullptr;
}

std::size_t shown_length(const string_conversion& conversion, std::size_t length) {
    if (conversion.precision >= 0 && static_cast<std::size_t>(conversion.precision) < length) {
        return static_cast<std::size_t>(conversion.precision);
    }
    return length;
}

std::size_t padding_of(const string_conversion& conversion, std::size_t length) {
    const auto width = static_cast<std::size_t>(conversion.width);
    // Both are unsigned, so a longer text must give 0 here rather than wrap to a huge count.
    return width > length ? width - length : 0;
}

bool expand_format(const char* format, const char* argument, text_sink sink) {
    return walk_format(format, [argument, sink](const format_piece& piece) {
        if (piece.kind == format_piece_kind::conversion) {
            return write_conversion(sink, piece.conversion, argument);
        }
        return sink(piece.text);
    });
}
