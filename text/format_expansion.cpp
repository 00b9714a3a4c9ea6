#include "text/format_expansion.hpp"

#include <climits>
#include <cstring>

namespace {

struct string_conversion {
    bool left_justify = false;
    int width = 0;
    int precision = -1;  // none
};

// Reads decimal digits at p into value; returns the byte after them, or nullptr when the
// number would not fit an int (printf could not honour it either).
const char* read_number(const char* p, int& value) {
    value = 0;
    while (*p >= '0' && *p <= '9') {
        const int digit = *p - '0';
        if (value > (INT_MAX - digit) / 10) {
            return nullptr;
        }
        value = value * 10 + digit;
        ++p;
    }
    return p;
}

// Parses what follows a '%': [-][width][.precision]s. Returns the byte after the 's', or
// nullptr when the bytes do not form such a conversion.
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
        p = read_number(p + 1, conversion.precision);
        if (p == nullptr) {
            return nullptr;
        }
    }
    return *p == 's' ? p + 1 : nullptr;
}

void write_spaces(text_sink sink, std::size_t count) {
    static constexpr char spaces[] =
        "                                                                ";
    constexpr std::size_t block = sizeof spaces - 1;
    while (count > 0) {
        const std::size_t n = count < block ? count : block;
        sink(std::string_view(spaces, n));
        count -= n;
    }
}

// How many bytes of an argument of `length` bytes the conversion shows.
std::size_t shown_length(const string_conversion& conversion, std::size_t length) {
    if (conversion.precision >= 0 && static_cast<std::size_t>(conversion.precision) < length) {
        return static_cast<std::size_t>(conversion.precision);
    }
    return length;
}

// How many spaces pad `length` shown bytes to the conversion's width.
std::size_t padding_of(const string_conversion& conversion, std::size_t length) {
    const auto width = static_cast<std::size_t>(conversion.width);
    return width > length ? width - length : 0;
}

void write_conversion(text_sink sink, const string_conversion& conversion, const char* argument) {
    const std::size_t length = shown_length(conversion, std::strlen(argument));
    const std::size_t padding = padding_of(conversion, length);
    if (!conversion.left_justify) {
        write_spaces(sink, padding);
    }
    sink(std::string_view(argument, length));
    if (conversion.left_justify) {
        write_spaces(sink, padding);
    }
}

}  // namespace

void expand_format(const char* format, const char* argument, text_sink sink) {
    const char* literal = format;  // start of the bytes not yet written
    // Only a '%' needs a look; strchr finds the next one faster than a loop of our own.
    for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p, '%')) {
        string_conversion conversion;
        const char* after = parse_conversion(p + 1, conversion);
        if (after == nullptr && p[1] != '%') {
            ++p;  // a lone '%' stays part of the literal text
            continue;
        }
        sink(std::string_view(literal, static_cast<std::size_t>(p - literal)));
        if (after != nullptr) {
            write_conversion(sink, conversion, argument);
            p = after;
        } else {
            sink("%");
            p += 2;
        }
        literal = p;
    }
    sink(literal);
}

format_census count_conversions(const char* format) {
    format_census census;
    for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p, '%')) {
        string_conversion conversion;
        if (const char* after = parse_conversion(p + 1, conversion); after != nullptr) {
            ++census.conversions;
            p = after;
        } else if (p[1] == '%') {
            p += 2;
        } else {
            ++census.stray_percents;
            ++p;
        }
    }
    return census;
}

std::uint64_t expanded_size(const char* format, std::size_t argument_length) {
    std::uint64_t size = std::strlen(format);
    for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p, '%')) {
        string_conversion conversion;
        if (const char* after = parse_conversion(p + 1, conversion); after != nullptr) {
            const std::size_t length = shown_length(conversion, argument_length);
            size = size - static_cast<std::uint64_t>(after - p) + length +
                   padding_of(conversion, length);
            p = after;
        } else if (p[1] == '%') {
            size -= 1;
            p += 2;
        } else {
            ++p;
        }
    }
    return size;
}
