// The loaded string file's lines and entries as its author sees them in an editor, for the
// findings that name a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of the loaded file: what the loader sees of it (up to its line break, or to a NUL
// byte of the file), with an entry line's key colon put back, and its number.
struct file_line {
    std::string bytes;
    // Counted from 1 as an editor counts lines: a CR LF pair ends one line, a CR or an LF
    // alone ends one too.
    std::int64_t number = 0;
    // The index of its entry among the loaded table's entries, or -1 for a line that is none.
    std::int32_t entry = -1;
};

// The lines of the loaded table that the loader examined, in file order.
std::vector<file_line> loaded_lines();

// One entry of a string file with the number of its line, counted as file_line counts.
struct numbered_entry {
    std::string key;
    std::string text;
    std::int64_t line = 0;
};

// The entries of the loaded table in file order, with their lines.
std::vector<numbered_entry> loaded_entries_by_line();

// The number of the line after the last line break of the file the table was last loaded
// from, loaded or not: the bytes there form no line for kavlor. Every line break counts,
// those beyond the limit too.
std::int64_t line_after_last_break();
