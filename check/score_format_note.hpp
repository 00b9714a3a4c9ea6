// What the checker says about the score line's format, which kavlor expands itself.
#pragma once

#include <cstdio>

// Writes one note to `out` on an spf text that does not show the score exactly once and as
// written, or whose score line is wider than a terminal line; writes nothing for any other.
void write_score_format_note(std::FILE* out, const char* text);
