// The loaded string file's lines as its author sees them in an editor, and what a line shows
// by itself: slips that keep a line that looks like an entry from being one, NUL bytes, bytes that
// are not UTF-8, and how wide a text stands on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/string_table.hpp"

// Texts wider than this many columns are noted, so that a profile reads well in a terminal
// of 80.
constexpr std::size_t terminal_text_width = 76;

// One line of the loaded table, as the loader examined it.
struct file_line {
    // The line as the file holds it, up to its line break, NUL bytes included; in an entry
    // line, the colon after the key is the NUL that the loader put in its place.
    std::string_view bytes;
    // Counted from 1 as an editor counts lines: a CR LF pair ends one line, a CR or an LF
    // alone ends one too.
    std::int64_t number = 0;
    // The entry the line makes, or nullptr.
    const string_entry* entry = nullptr;
};

// The lines of the loaded table that the loader examined, in file order; views into the
// table, valid until it is released.
std::vector<file_line> loaded_lines();

// One entry with the number of its line: views that the entry's owner keeps.
struct numbered_entry {
    std::string_view key;
    std::string_view text;  // as kavlor shows it: up to the line break or a NUL
    std::int64_t line = 0;
};

// The entries of `lines`, in file order.
std::vector<numbered_entry> entries_of(const std::vector<file_line>& lines);

// The number of the line after the last line break of the file that `file` describes: the
// bytes there form no line for kavlor. Every line break counts, those beyond the limit too.
std::int64_t line_after_last_break(const read_outcome& file);

// The column a terminal reaches from `column` (counted from 1) with `bytes`, as GCC counts
// columns: a tab to the next multiple of 8 and one more, each character as wide as wcwidth(3)
// says under C.UTF-8 (a CJK letter 2, a combining accent or a zero-width space 0, a control
// 0), and a byte that is not UTF-8 one column, as terminals show it. Where the C library has
// no C.UTF-8, every character counts one.
std::size_t column_after(std::size_t column, std::string_view bytes);

// How many columns `text` takes on a terminal, counted as column_after counts them.
std::size_t text_width(std::string_view text);

// What a line shows by itself, whatever its key.
enum class line_slip_kind : std::uint8_t {
    byte_order_mark,     // the line begins with one, so kavlor takes it as part of the line
    blank_before_colon,  // spaces or tabs and then a colon: no entry
    no_first_colon,      // a looked-up key and a colon at the start of a line: no entry
    no_second_colon,     // a colon and a looked-up key, and no second colon: no entry
    nul_ends_text,       // a NUL byte in an entry's text, which ends the text there
    nul_before_colon,    // a NUL byte before the second colon: kavlor reads no further
    nul_in_colon_line,   // a NUL byte in a colon line that is not an entry anyway
    invalid_utf8,        // bytes of an entry that are not UTF-8
};

struct line_slip {
    line_slip_kind kind = line_slip_kind::byte_order_mark;
    std::int64_t line = 0;
    std::int64_t column = 0;  // 0: about the whole line
    // byte_order_mark: whether the line would be an entry without the mark.
    bool entry_shaped = false;
    // no_first_colon, no_second_colon: the looked-up key that the colon seems missing
    // before or after; nul_ends_text: the entry's key.
    std::string_view key;
    // invalid_utf8: the first byte that is not UTF-8, and how many more the line holds.
    unsigned char byte = 0;
    std::size_t more = 0;
};

// What the lines say of the file's encoding as a whole.
struct encoding_census {
    // Entry lines with bytes that are not UTF-8 in what kavlor shows of them.
    std::size_t lines_with_invalid_utf8 = 0;
    // A character beyond ASCII, well formed in UTF-8, stands in some line.
    bool utf8_beyond_ascii = false;
    // Among the bytes that are not UTF-8: one from 80 to 9F that Windows-1252 gives a letter
    // or sign (Latin-1 has controls there), and one that Windows-1252 leaves undefined.
    bool windows_1252_signs = false;
    bool undefined_in_windows_1252 = false;
};

struct examined_lines {
    std::vector<line_slip> slips;  // in file order
    encoding_census encoding;
};

// Returns the slips of `lines` and the census of their encoding. A slip is: a byte-order
// mark at the start of a line; a line that begins with spaces or tabs and then a colon; a
// line that begins with a key of `wanted` and a colon; a colon line without a second colon
// that begins with a key of `wanted`; the first NUL byte
// of a colon line, at its column; and the bytes of an entry line that are not UTF-8, at the
// column of the first of them. Bytes after a NUL, which kavlor never reads, are not looked at.
examined_lines examine_lines(const std::vector<file_line>& lines,
                             const std::vector<std::string>& wanted);

// A text wider than terminal_text_width.
struct wide_text {
    std::int64_t line = 0;
    std::string_view key;
    std::size_t width = 0;
};

// Returns the texts of `entries` wider than terminal_text_width columns, in file order. The
// spf texts are left to the score line's findings: kavlor expands them first.
std::vector<wide_text> wide_texts(const std::vector<numbered_entry>& entries);
