#include "check/wide_text_notes.hpp"

#include "check/report_lines.hpp"
#include "check/shown_keys.hpp"
#include "check/utf8_width.hpp"
#include "text/string_table.hpp"

void write_wide_text_notes(std::FILE* out) {
    std::int32_t line = 0;
    for (std::int32_t i = 0; i < loaded_table.entry_count; ++i) {
        const string_entry& e = loaded_table.entries[static_cast<std::size_t>(i)];
        // Entries come in file order, each at the second byte of its line.
        while (line < loaded_table.line_count &&
               loaded_table.line_table[static_cast<std::size_t>(line)] + 1 != e.key) {
            ++line;
        }
        const std::size_t width = utf8_width(e.text);
        if (width > list_width) {
            std::fprintf(out, "note: line %d: the text of %s is %zu columns wide, more than %zu\n",
                         static_cast<int>(line + 1), shown_key(e.key).c_str(), width, list_width);
        }
    }
}
