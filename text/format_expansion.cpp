#include "text/format_expansion.hpp"

#include <array>
#include <climits>
#include <cstring>

#include "text/stream_writes.hpp"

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

// The pieces of one expansion, gathered so that a line as short as the score's reaches the
// stream in one call rather than three. The bytes and their order are those of the pieces.
struct gathered_bytes {
    std::FILE* out = nullptr;
    std::array<char, 256> bytes;
    std::size_t used = 0;
};

// Hands what is gathered to the stream.
void hand_over(gathered_bytes& gathered) {
    if (gathered.used > 0) {
        write_bytes(gathered.out, std::string_view(gathered.bytes.data(), gathered.used));
        gathered.used = 0;
    }
}

// Adds the bytes; what is gathered goes out first when they do not fit, and bytes that would
// not fit even then go straight to the stream.
void gather(gathered_bytes& gathered, std::string_view bytes) {
    if (bytes.size() > gathered.bytes.size() - gathered.used) {
        hand_over(gathered);
        if (bytes.size() > gathered.bytes.size()) {
            write_bytes(gathered.out, bytes);
            return;
        }
    }
    std::memcpy(gathered.bytes.data() + gathered.used, bytes.data(), bytes.size());
    gathered.used += bytes.size();
}

// Adds `count` spaces.
void gather_spaces(gathered_bytes& gathered, std::size_t count) {
    static constexpr char spaces[] =
        "                                                                ";
    constexpr std::size_t block = sizeof spaces - 1;
    while (count > 0) {
        const std::size_t n = count < block ? count : block;
        gather(gathered, std::string_view(spaces, n));
        count -= n;
    }
}

// Adds the argument as the conversion shows it: cut to the precision, padded to the width.
void gather_conversion(gathered_bytes& out, const string_conversion& conversion,
                       const char* argument) {
    std::size_t length = std::strlen(argument);
    if (conversion.precision >= 0 && static_cast<std::size_t>(conversion.precision) < length) {
        length = static_cast<std::size_t>(conversion.precision);
    }
    const std::size_t width = static_cast<std::size_t>(conversion.width);
    const std::size_t padding = width > length ? width - length : 0;
    if (!conversion.left_justify) {
        gather_spaces(out, padding);
    }
    gather(out, std::string_view(argument, length));
    if (conversion.left_justify) {
        gather_spaces(out, padding);
    }
}

}  // namespace

void write_format(std::FILE* stream, const char* format, const char* argument) {
    gathered_bytes out;
    out.out = stream;
    const char* literal = format;  // start of the bytes not yet written
    // Only a '%' needs a look; strchr finds the next one faster than a loop of our own.
    for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p, '%')) {
        string_conversion conversion;
        const char* after = parse_conversion(p + 1, conversion);
        if (after == nullptr && p[1] != '%') {
            ++p;  // a lone '%' stays part of the literal text
            continue;
        }
        gather(out, std::string_view(literal, static_cast<std::size_t>(p - literal)));
        if (after != nullptr) {
            gather_conversion(out, conversion, argument);
            p = after;
        } else {
            gather(out, "%");
            p += 2;
        }
        literal = p;
    }
    gather(out, literal);
    hand_over(out);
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
