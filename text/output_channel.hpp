// The single road by which text reaches the user: the screen unless quiet, and the output
// file while one is open. Text is gathered in the channel's own buffer and handed to each
// destination in one write at a time: at the end of a profile, and before anything that
// changes or waits on the destinations. A destination whose writes keep failing is given up.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Writes the text and a line feed. A text given as a C string ends at its terminator; the
// views of the string table carry their lengths, so nothing is measured twice.
void out_line(std::string_view text);

// How far out_table_line may read past the end of a text.
constexpr std::size_t table_line_reach = 96;

// out_line for a text after whose last byte at least table_line_reach bytes more can be
// read, as there can behind every text of the string table: it is copied in whole blocks,
// without the size classes (and their mispredicted branches) of a general copy.
void out_table_line(std::string_view text);

// Writes the text unchanged.
void out_text(std::string_view text);

// The most bytes that one reserve_output makes room for.
constexpr std::size_t largest_reserve = 256;

// Makes room for `size` (at most largest_reserve) more bytes of text, handing over what is
// gathered first when they would not fit, and returns where they go: the caller writes all
// of them there before anything else is written.
char* reserve_output(std::size_t size);

// out_text for a text the compiler knows: its bytes are copied in place, without a call.
template <std::size_t size>
void out_literal(const char (&text)[size]) {
    static_assert(size - 1 <= largest_reserve);
    std::memcpy(reserve_output(size - 1), text, size - 1);
}

// Writes the format expanded with the one argument (see expand_format).
void out_format(const char* format, const char* argument);

// Hands what has been gathered to every destination still written to.
void hand_over_output();

// hand_over_output, then flushes the screen, so that a person sees everything written so far
// before the program waits for the keyboard.
void show_output_now();

// Whether some destination still takes the run's text: the screen unless quiet, the output
// file while one is open, each unless it has been given up. A destination is given up when a
// write fails again after an earlier failure: a failure that does not repeat (a disk full
// for a moment) loses its bytes but not the destination. Failures of a stream show once its
// buffer goes out, so this may say true for up to a buffer more than has been written.
bool output_alive();

// Hands over what is gathered, then flushes the output file; before an -o opening, so that
// its bytes cannot land in a file that the opening empties. Does nothing without a file.
void flush_output_file();

// Hands over what is gathered, closes the output file and leaves the run without one.
// Returns the errno of the file's first failed write (or of its closing), or 0 when all that
// it received was written; 0 also when no file was open.
int close_output_file();

// Hands over what is gathered and flushes the screen for the last time. Returns the errno of
// the screen's first failed write, or 0 when all of it was written.
int finish_screen();
