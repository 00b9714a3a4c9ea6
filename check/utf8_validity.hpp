// Which bytes of a text are no UTF-8, and where they stand as an editor counts columns.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The offsets of the bytes of `text` that belong to no well-formed UTF-8 sequence (an
// overlong form, a surrogate or a code point above U+10FFFF is none), in order; empty for
// UTF-8 and ASCII.
std::vector<std::size_t> invalid_utf8_bytes(std::string_view text);

// The column of byte `offset` of `text`, counted from 1 as the GNU messages count them: a
// character a column (each byte of no UTF-8 is one), a tab up to the next multiple of 8.
std::size_t display_column(std::string_view text, std::size_t offset);
