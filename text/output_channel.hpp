// The single road by which text reaches the user: the screen unless quiet, and the
// output file while one is open. Write failures are left to the stream's error flag and
// are reported once, at the end of the run.
#pragma once

// Writes the text and a line feed.
void out_line(const char* text);

// Writes the text unchanged.
void out_text(const char* text);

// Writes one byte.
void out_char(int ch);

// Writes the format expanded with the one argument (see write_format).
void out_format(const char* format, const char* argument);
