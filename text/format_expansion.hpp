// Expansion of the one format a string file supplies (the score line). The format is a
// user's text, so it is never handed to printf: only %s conversions are understood, and
// every walk of a format, whether it writes, counts or measures, reads it by walk_format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A %s conversion as printf reads it: an optional '-' flag, a width and a precision.
struct string_conversion {
    bool left_justify = false;
    int width = 0;
    int precision = -1;  // none
};

enum class format_piece_kind : std::uint8_t {
    literal,        // bytes without a '%', written as they stand
    percent_sign,   // "%%", written as one '%'
    stray_percent,  // a '%' that begins no conversion, written as it stands
    conversion,     // a %s conversion, written as the argument
};

// One piece of a format. `text` is the piece as the format holds it, except for a
// percent_sign, whose text is the one '%' it writes.
struct format_piece {
    format_piece_kind kind = format_piece_kind::literal;
    std::string_view text;
    string_conversion conversion{};  // for a conversion
};

// Parses what follows a '%' at p: [-][width][.precision]s. Returns the byte after the 's',
// or nullptr when the bytes do not form such a conversion, a number too large for an int
// (which printf could not honour either) included.
const char* parse_conversion(const char* p, string_conversion& conversion);

// Calls visit(piece) for each piece of `format`, in order, for as long as it returns true.
// Returns true when the whole format was walked, false when visit stopped the walk. Nothing
// but `format` is read.
template <typename Visit>
bool walk_format(const char* format, Visit visit) {
    const char* literal = format;  // start of the bytes not yet visited
    // Only a '%' needs a look; strchr finds the next one faster than a loop of our own.
    for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(literal, '%')) {
        if (p > literal && !visit(format_piece{
                               format_piece_kind::literal,
                               std::string_view(literal, static_cast<std::size_t>(p - literal))})) {
            return false;
        }
        format_piece piece;
        if (const char* after = parse_conversion(p + 1, piece.conversion); after != nullptr) {
            piece.kind = format_piece_kind::conversion;
            piece.text = std::string_view(p, static_cast<std::size_t>(after - p));
            literal = after;
        } else if (p[1] == '%') {
            piece.kind = format_piece_kind::percent_sign;
            piece.text = std::string_view(p, 1);
            literal = p + 2;
        } else {
            piece.kind = format_piece_kind::stray_percent;
            piece.text = std::string_view(p, 1);
            literal = p + 1;
        }
        if (!visit(piece)) {
            return false;
        }
    }
    return *literal == '\0' || visit(format_piece{format_piece_kind::literal, literal});
}

// Receives the pieces of an expansion, in order; returns false to stop it.
using text_sink = bool (*)(std::string_view piece);

// Hands `format` to `sink` piece by piece, where each %s conversion gives `argument` with
// its padding, "%%" gives '%', and any other '%' is passed as it stands. Returns true when
// all of it was handed over, false when the sink stopped it. Nothing but `format` and
// `argument` is ever read.
bool expand_format(const char* format, const char* argument, text_sink sink);

// How many bytes of an argument of `length` bytes the conversion shows.
std::size_t shown_length(const string_conversion& conversion, std::size_t length);

// How many spaces pad `length` shown bytes to the conversion's width.
std::size_t padding_of(const string_conversion& conversion, std::size_t length);
