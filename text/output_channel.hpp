// The single road by which text reaches the user: the screen unless quiet, and the
// output file while one is open. Write failures are left to the stream's error flag and
// are reported once, at the end of the run.
#pragma once

#include <string_view>

// Writes the text and a line feed. A text given as a C string ends at its terminator; the
// views of the string table carry their lengths, so nothing is measured twice.
void out_line(std::string_view text);

// Writes the text unchanged.
void out_text(std::string_view text);

// Writes the format expanded with the one argument (see write_format).
void out_format(const char* format, const char* argument);
