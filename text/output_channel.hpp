// The single road by which text reaches the user, and the one owner of where it goes: the
// screen (standard output) unless it was turned off, and the output file while one is open.
// Text is gathered in the channel's own buffer and handed over to each destination in one
// write at a time: at the end of a profile, and inside every call below that changes a
// destination or waits on one, so no caller has to remember to. A destination whose writes
// keep failing is given up.
#pragma once

#include <cstddef>
#include <cstdio>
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

// The most bytes that one reserve_output makes room for.
constexpr std::size_t largest_reserve = 256;

// Makes room for `size` (at most largest_reserve) more bytes of text, handing over what is
// gathered first when they would not fit, and returns where they go: the caller writes all
// of them there before anything else is written.
char* reserve_output(std::size_t size);

// Writes a text the compiler knows, unchanged: its bytes are copied in place, without a call.
template <std::size_t size>
void out_literal(const char (&text)[size]) {
    static_assert(size - 1 <= largest_reserve);
    std::memcpy(reserve_output(size - 1), text, size - 1);
}

// Writes the format expanded with the one argument (see expand_format). Stops expanding once
// no destination takes text any more, so that a field of two gigabytes is not padded for
// nobody.
void out_format(const char* format, const char* argument);

// Hands what has been gathered to every destination still written to.
void hand_over_output();

// Hands over what has been gathered and flushes the screen, so that a person sees a prompt
// before the program waits for the keyboard. Returns true when the screen took all of it;
// false when the screen is off or gone, or when a write of this hand-over or flush failed,
// and then the screen is given up: nobody waits for an answer to a question that could not
// be shown.
bool flush_screen();

// Whether some destination still takes the run's text: the screen unless it was turned off,
// the output file while one is open, each unless it has been given up. A destination is
// given up when a write fails again right after an earlier failure: a failure that does not
// repeat (a disk full for a moment) loses its bytes but not the destination. Failures of a
// stream show once its buffer goes out, so this may say true for up to a buffer more than
// has been written.
bool output_alive();

// Opens `path` for writing ("w": created, or emptied) as the output file, which from then
// on receives a copy of every text. What is gathered, and what the current output file
// buffers, is written out first: if `path` names that same file, the opening empties it,
// and those bytes must not land over what the new file receives. The earlier file is then
// closed and receives nothing more; losses of its writes are named on standard error.
// Returns 0 when the file is open, or the errno of the failed opening, and then the earlier
// file, if any, stays the output file.
int open_output_file(const char* path);

// Makes `stream`, already open for writing, the output file as open_output_file does, named
// `name` in messages; the channel closes it. The seam by which the tests and tools give the
// channel a stream of their own.
void attach_output_file(std::FILE* stream, const char* name);

// Whether an output file is open.
bool output_file_open();

// Turns the screen off for the rest of the run when an output file is open, so that every
// text still reaches some destination. Returns whether it turned the screen off. Nothing may
// be gathered: the options are read before anything is written but prompts, which are
// handed over when they are shown.
bool turn_screen_off();

// Hands over what is gathered, closes the output file and leaves the run without one; the
// screen stays as it was. Any loss of its writes is kept for report_output_losses. Does
// nothing else without a file.
void close_output_file();

// The last word of a run: hands over what is gathered and flushes the screen, then names on
// standard error each destination that lost text in this run, the screen first, with the
// reason of its first failed write. Returns true when no destination lost any text: not the
// screen, not the output file, not one that a later -o replaced.
bool report_output_losses();

// Starts the channel afresh, as a run starts: nothing gathered, the screen on and healthy,
// no output file (an open one is closed without a report), no losses. `screen` stands in for
// standard output, for the tests; null means standard output itself.
void reset_output_channel(std::FILE* screen = nullptr);
