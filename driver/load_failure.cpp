#include "driver/load_failure.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>

#include "base/message_line.hpp"
#include "driver/shipped_files.hpp"
#include "text/line_end_fix.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

// Each shipped string file, with what a copy of it as kavlor.str gives, and where to.
struct shipped_copy {
    const char* name;
    const char* use;
    const char* copy_as;
};
constexpr std::array<shipped_copy, 2> shipped_copies = {{
    {string_file_name, "to use the shipped texts", "."},
    {"kavlor.de.str", "for German", string_file_name},
}};

// Writes the string file's path in full: people run kavlor from somewhere else than they
// think.
void add_full_path(message_line& line) {
    std::array<char, PATH_MAX> folder{};
    if (getcwd(folder.data(), folder.size()) == nullptr) {
        line.name(string_file_name);
        return;
    }
    const std::string_view path = folder.data();
    line.name(path).text(path.ends_with('/') ? "" : "/").name(string_file_name);
}

// The commands that put a shipped string file in place, one line each.
void say_shipped_copies() {
    bool found = false;
    for (const shipped_copy& copy : shipped_copies) {
        const found_path path = shipped_file_path(copy.name);
        if (path.size == 0) {
            continue;
        }
        found = true;
        message_line()
            .text(copy.use)
            .text(": cp ")
            .shell_word(path.view())
            .text(" ")
            .text(copy.copy_as);
    }
    if (!found) {
        message_line()
            .text("no shipped string file is installed; ")
            .text(string_file_name)
            .text(" comes with the sources");
    }
}

// Whether the read found a string file at all, even one it could not open.
bool string_file_exists(const read_outcome& outcome) {
    return outcome.code != read_cannot_open || outcome.system_error != ENOENT;
}

}  // namespace

void report_load_failure(const read_outcome& outcome) {
    std::array<char, 128> screen{};
    const int length = std::snprintf(screen.data(), screen.size(),
                                     "Error: Cannot load textfile - Error code %d\n"
                                     "\nError: Cannot load %s text file!\n\n",
                                     outcome.code, string_file_name);
    out_straight_to_screen(std::string_view(screen.data(), static_cast<std::size_t>(length)));
    reason_words words;
    {
        message_line line;
        add_full_path(line);
        line.text(": ").text(describe_read_failure(outcome, words));
    }
    if (outcome.code == read_too_many_lines && outcome.crlf_pairs > 0) {
        message_line line;
        line.text("it holds ")
            .number(outcome.crlf_pairs)
            .text(outcome.crlf_pairs == 1 ? " CR LF pair" : " CR LF pairs")
            .text(", and each counts as two line breaks");
        // The fix is worth its line only where the file then loads.
        if (too_many_lines_with_lf_alone(outcome)) {
            line.text("; with LF alone it would still hold ")
                .number(line_breaks_with_lf_alone(outcome))
                .text(", more than ")
                .number(max_line_breaks);
        }
    }
    if (outcome.code == read_too_many_lines && line_end_fix_helps(outcome)) {
        message_line line;
        spell_line_end_fix(string_file_name, [&line](std::string_view piece) { line.text(piece); });
    }
    // A copy would overwrite a file that is there, the user's own texts, or land inside a
    // folder of that name: only where there is none is a shipped file the fix.
    if (!string_file_exists(outcome)) {
        say_shipped_copies();
    }
}
