// The shape of the report's lines: lists that wrap to fit a terminal, and counted nouns.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Lists wrap before this column, so the report reads well in an 80-column terminal; texts
// and score lines wider than this are noted.
constexpr std::size_t list_width = 76;

// Writes "label: a, b, c" (with `separator` after each item but the last) and a line end to
// `out`, wrapping before list_width with the following lines indented by two spaces. Write
// failures are left to the stream's error flag.
void write_list(std::FILE* out, std::string_view label, const std::vector<std::string>& items,
                char separator = ',');

// Returns `one` when n is 1, else `many`.
const char* plural(long long n, const char* one, const char* many);
