// Reading a string file into one buffer and splitting it into lines in place.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Frees a buffer that came from malloc.
struct free_deleter {
    void operator()(char* p) const { std::free(p); }
};
using text_buffer_ptr = std::unique_ptr<char, free_deleter>;

// Line breaks a file may hold; the line table needs one slot more for the start of the
// buffer and one for the empty slot after the last line start.
constexpr int max_line_breaks = 298;
constexpr int line_slots = max_line_breaks + 2;
using line_table_slots = std::array<char*, line_slots>;

// The reader's failure codes, in the order of its steps.
enum read_error : std::int32_t {
    read_cannot_open = -1,
    read_cannot_seek_end = -2,
    read_cannot_tell = -3,
    read_cannot_rewind = -4,
    read_no_memory = -5,
    read_failed = -6,
    read_cannot_close = -7,
    read_too_many_lines = -8,
};

// Extra bytes allocated behind the file's contents; the read request may reach into them.
constexpr std::size_t buffer_slack = 512;

// Reads the whole file at `path` into a new buffer handed to `buffer`, overwrites every CR
// and LF with NUL, and fills `lines`: slot 0 is the start of the buffer, slot i the byte
// after the i-th line break, and the slot after the last one filled is empty.
// Returns the number of line breaks (0 for a file without any), or one of the read_error
// codes; on an error `buffer` is left empty and the file is closed.
std::int32_t read_text_lines(const char* path, text_buffer_ptr& buffer, line_table_slots& lines);

// A short description of a read_text_lines code, for people.
const char* describe_read_result(std::int32_t code);
