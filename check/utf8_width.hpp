// How wide a text stands on a terminal, as the checker counts it.
#pragma once

#include <cstddef>
#include <string_view>

// The width of a UTF-8 text in characters: every byte but the continuation bytes of a
// sequence, so an umlaut counts one column. Bytes that are no UTF-8 count one each.
std::size_t utf8_width(std::string_view text);
