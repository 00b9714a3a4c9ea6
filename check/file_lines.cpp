#include "check/file_lines.hpp"

#include <cstring>

#include "text/string_table.hpp"

std::vector<file_line> loaded_lines() {
    std::vector<file_line> lines;
    const read_outcome& file = loaded_table.file;
    std::int32_t entry = 0;
    std::int64_t number = 1;
    for (std::int32_t i = 0; i < loaded_table.file.code; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const char* start = loaded_table.line_table[slot];
        file_line line;
        line.number = number;
        // Entries come in file order, each at the second byte of its line.
        if (entry < loaded_table.entry_count &&
            loaded_table.entries[static_cast<std::size_t>(entry)].key == start + 1) {
            const string_entry& e = loaded_table.entries[static_cast<std::size_t>(entry)];
            line.bytes = std::string(":") + e.key + ":" + std::string(e.text, e.text_length);
            line.entry = entry++;
        } else {
            line.bytes = start;
        }
        lines.push_back(std::move(line));
        // The line ends at its break; a CR that an LF follows and that LF end one line.
        if (!is_crlf_break(file, slot)) {
            ++number;
        }
    }
    return lines;
}

std::vector<numbered_entry> loaded_entries_by_line() {
    std::vector<numbered_entry> entries;
    for (const file_line& line : loaded_lines()) {
        if (line.entry >= 0) {
            const string_entry& e = loaded_table.entries[static_cast<std::size_t>(line.entry)];
            entries.push_back({e.key, std::string(e.text, e.text_length), line.number});
        }
    }
    return entries;
}

std::int64_t line_after_last_break() {
    const read_outcome& file = loaded_table.file;
    return 1 + file.line_breaks - file.crlf_pairs;
}
