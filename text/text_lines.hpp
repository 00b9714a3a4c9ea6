// Reading a string file into one buffer and splitting it into lines in place. The reader
// prints nothing: it returns what it found, and its callers decide what to say.
#pragma once

#include <array>
#include <cstddef>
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
    // A file that is no regular file is refused before its size is taken, with the code a
    // failed seek to the end has always given such files.
    read_not_regular_file = read_cannot_seek_end,
    read_cannot_tell = -3,
    read_cannot_rewind = -4,
    read_no_memory = -5,
    read_failed = -6,
    read_cannot_close = -7,
    read_too_many_lines = -8,
};

// Extra bytes allocated behind the file's contents; the read request may reach into them, and
// a loaded buffer holds zeros there.
constexpr std::size_t buffer_slack = 512;

// What the file turned out to be, once it was open.
enum class file_kind : std::uint8_t {
    unknown,  // not opened
    regular,
    directory,
    fifo,
    character_device,
    block_device,
    socket,
    other,
};

// What reading a file found.
struct read_outcome {
    // The reader's result: the number of line breaks (0 to max_line_breaks), which is then
    // also the number of lines the loader examines, or one of the read_error codes.
    std::int32_t code = read_cannot_open;
    // errno of the step that failed, or 0 where the failure is no system error.
    int system_error = 0;
    file_kind kind = file_kind::unknown;
    // Which file it is, once it was open: its device and inode, whatever path names it later.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The measured size, or -1 when it was not measured.
    std::int64_t size = -1;
    // How many bytes the read gave, or -1 before it: fewer than the size when the file
    // shrank (a file of /sys reports 4096), more when it grew (a file of /proc reports 0).
    std::int64_t bytes_read = -1;
    // For a file refused as read_too_many_lines, every line break it holds; 0 otherwise, as
    // the code is the count then (see counted_line_breaks).
    std::int64_t line_breaks_over_limit = 0;
    // Within the measured size, once it was split: the CRs, those of them that an LF
    // follows, whether its last byte is a CR, and the bytes after the last line break,
    // which form no line.
    std::int64_t carriage_returns = 0;
    std::int64_t crlf_pairs = 0;
    bool ends_with_cr = false;
    std::int64_t trailing_bytes = 0;
    // Which of the first max_line_breaks line breaks are a CR that an LF follows: bit i % 64
    // of word i / 64 for the (i + 1)-th. An editor counts such a pair as one line end.
    std::array<std::uint64_t, (max_line_breaks + 63) / 64> crlf_breaks{};
};

// Every line break the read counted in the file `outcome` describes, those beyond the limit
// too; 0 when the read ended before it split the file.
constexpr std::int64_t counted_line_breaks(const read_outcome& outcome) {
    if (outcome.code == read_too_many_lines) {
        return outcome.line_breaks_over_limit;
    }
    return outcome.code > 0 ? outcome.code : 0;
}

// Whether the (i + 1)-th line break of the file `outcome` describes is a CR that an LF
// follows; false from the max_line_breaks-th on, which are not recorded.
constexpr bool is_crlf_break(const read_outcome& outcome, std::size_t i) {
    return i < max_line_breaks && ((outcome.crlf_breaks[i / 64] >> (i % 64)) & 1) != 0;
}

// Reads the whole file at `path` into a new buffer handed to `buffer`, overwrites every CR
// and LF with NUL, and fills `lines`: slot 0 is the start of the buffer, slot i the byte
// after the i-th line break, and the slot after the last one filled is empty. Never blocks
// and never reads more than the measured size and the slack. A file that is not a regular
// file (a directory, a FIFO, a device, a link to one) is refused as soon as it is open,
// before any byte of it is read, with read_not_regular_file: a device would be read whole,
// however large, or for ever.
// Returns the outcome; its code is the number of line breaks, or a read_error code, and then
// `buffer` is left empty and the file is closed.
read_outcome read_text_lines(const char* path, text_buffer_ptr& buffer, line_table_slots& lines);

// Why the loader refuses a read (its code is 0 or below), in a few words that follow the
// file's name ("is a directory", "holds no line break", or the system's error text), written
// into `words`; returns words.data().
using reason_words = std::array<char, 96>;
const char* describe_read_failure(const read_outcome& outcome, reason_words& words);
