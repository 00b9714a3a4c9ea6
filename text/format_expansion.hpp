// Expansion of the one format a string file supplies (the score line). The format is a
// user's text, so it is never handed to printf: only %s conversions are understood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Receives the pieces of an expansion, in order.
using text_sink = void (*)(std::string_view piece);

// Hands `format` to `sink` piece by piece, where each %s conversion (with an optional '-'
// flag, width and precision, as printf reads them) gives `argument`, "%%" gives '%', and any
// other '%' is passed as it stands, the scan going on with the byte after it. Nothing but
// `format` and `argument` is ever read.
void expand_format(const char* format, const char* argument, text_sink sink);

// What expand_format makes of a format: how many %s conversions it holds, and how many '%'
// signs begin neither a conversion nor "%%" and so come out as they stand.
struct format_census {
    int conversions = 0;
    int stray_percents = 0;
};
format_census count_conversions(const char* format);

// The number of bytes expand_format gives for `format` with an argument of
// `argument_length` bytes, found without writing them (a field may be two gigabytes wide).
std::uint64_t expanded_size(const char* format, std::size_t argument_length);
