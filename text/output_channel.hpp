// The single road by which text reaches the user, and the one owner of where it goes: the
// screen (standard output) unless it was turned off, and the output file while one is open.
// Text is gathered in one buffer and handed to each destination's descriptor with write(2),
// so a failure is known at the write that met it. It is handed over when the buffer is full,
// before every read of the keyboard, before an output file is opened or closed, at the end
// of the run, and after each profile when the screen is a terminal. A destination whose
// writes keep failing is given up.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Starts the channel as a run starts: nothing gathered, the screen on and healthy at `screen`,
// no output file (an open one is closed without a report), no losses, and the signal of a
// broken pipe as it was before the channel was first started. The program starts it before it
// writes anything; the tests and tools give it a descriptor of their own for the screen.
void start_output_channel(int screen = STDOUT_FILENO);

// How much text is gathered before it is handed over.
constexpr std::size_t output_buffer_size = 64 * 1024;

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
// nobody. Returns how many bytes of the expansion it took.
std::uint64_t out_format(const char* format, const char* argument);

// A profile is complete: on a terminal the screen receives it now, so that a person sees each
// profile as it is rolled. Elsewhere it waits in the buffer with the profiles after it.
void end_of_profile();

// Hands what has been gathered to every destination still written to.
void hand_over_output();

// Hands what has been gathered to every destination, before the program reads the keyboard:
// a person sees the prompt, and an interrupt at the prompt loses nothing written before it.
// Returns true when the screen took all of this hand-over; false when the screen is off or
// was given up, or when its write failed, and then the screen is given up: nobody waits for
// an answer to a question that could not be shown.
bool hand_over_before_reading();

// Writes `bytes` to the screen at once, after what is gathered and never to an output file:
// for the messages of a string file that did not load, which come before the command line is
// read. A failure counts as the screen's.
void out_straight_to_screen(std::string_view bytes);

// Whether some destination still takes the run's text: the screen unless it was turned off,
// the output file while one is open, each unless it has been given up. A destination is
// given up when a write fails again right after an earlier failure: a failure that does not
// repeat (a disk full for a moment) loses its bytes but not the destination.
bool output_alive();

// Opens `path` for writing as the output file, as fopen(path, "w") would (created with mode
// 0666 less the umask, or emptied), with close-on-exec; from then on it receives a copy of
// every text. What is gathered is handed over first: if `path` names the current output
// file, the opening empties it, and those bytes must not land over what it receives anew. The
// earlier file is then closed and receives nothing more; losses of its writes are named on
// standard error. While an output file is open, a screen whose reader went away is given up
// like any failed destination instead of ending the run. Returns 0 when the file is open, or
// the errno of the failed opening, and then the earlier file, if any, stays the output file.
int open_output_file(const char* path);

// Makes `fd`, open for writing, the output file as open_output_file does, named `name` in
// messages; the channel closes it. The seam by which the tests and tools give the channel a
// descriptor of their own.
void attach_output_file(int fd, const char* name);

// Whether an output file is open.
bool output_file_open();

// Turns the screen off for the rest of the run when an output file is open, so that every
// text still reaches some destination. Returns whether it turned the screen off. Nothing may
// be gathered: the options are read before anything is written but prompts, which are
// handed over when they are shown.
bool turn_screen_off();

// Hands over what is gathered, closes the output file and leaves the run without one; the
// screen stays as it was. Any loss of its writes, or a failure of its closing, is kept for
// report_output_losses. Does nothing else without a file.
void close_output_file();

// The last word of a run: hands over what is gathered and closes the output file, then names
// on standard error each destination that lost text in this run, the screen first, with the
// reason of its first failed write. Returns true when no destination lost any text: not the
// screen, not the output file, not one that a later -o replaced.
bool report_output_losses();
