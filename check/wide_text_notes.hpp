// What the checker says about texts too wide for a terminal line.
#pragma once

#include <cstdio>

// Writes a note to `out` for every text of the loaded string table wider than list_width
// columns, with the line it stands on, counted as the program counts lines (each CR and each
// LF ends one); writes nothing when every text fits.
void write_wide_text_notes(std::FILE* out);
