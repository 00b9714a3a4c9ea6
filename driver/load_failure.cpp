#include "driver/load_failure.hpp"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <string>

#include "base/printable_name.hpp"
#include "base/shell_word.hpp"
#include "driver/shipped_files.hpp"
#include "text/string_table.hpp"

namespace {

// Each shipped string file, with what a copy of it as kavlor.str gives, and where to.
struct shipped_copy {
    const char* name;
    const char* use;
    const char* copy_as;
};
constexpr std::array<shipped_copy, 2> shipped_copies = {{
    {"kavlor.str", "to use the shipped texts", "."},
    {"kavlor.de.str", "for German", "kavlor.str"},
}};

// The string file's path in full: people run kavlor from somewhere else than they think.
std::string full_path() {
    std::array<char, PATH_MAX> folder{};
    if (getcwd(folder.data(), folder.size()) == nullptr) {
        return string_file_name;
    }
    std::string path = folder.data();
    if (!path.ends_with('/')) {
        path += '/';
    }
    return path + string_file_name;
}

void write_line(const std::string& line) {
    std::fprintf(stderr, "kavlor: %s\n", line.c_str());
}

// The commands that put a shipped string file in place, one line each.
void say_shipped_copies() {
    bool found = false;
    for (const shipped_copy& copy : shipped_copies) {
        const std::string path = shipped_file_path(copy.name);
        if (path.empty()) {
            continue;
        }
        found = true;
        write_line(std::string(copy.use) + ": cp " + printable_name(shell_word(path)) + " " +
                   copy.copy_as);
    }
    if (!found) {
        write_line(std::string("no shipped string file is installed; ") + string_file_name +
                   " comes with the sources");
    }
}

}  // namespace

void report_load_failure(const file_facts& facts) {
    std::printf("Error: Cannot load textfile - Error code %d\n", facts.code);
    std::printf("\nError: Cannot load %s text file!\n\n", string_file_name);
    reason_words words;
    write_line(printable_name(full_path()) + ": " + describe_read_failure(facts, words));
    if (facts.code == read_too_many_lines && facts.crlf_pairs > 0) {
        write_line("it holds " + std::to_string(facts.crlf_pairs) + " CR LF " +
                   (facts.crlf_pairs == 1 ? "pair" : "pairs") +
                   ", and each counts as two line breaks");
        write_line(std::string("to use LF alone: sed -i 's/\\r$//' ") + string_file_name);
    }
    say_shipped_copies();
    if (isatty(STDIN_FILENO) == 1) {
        write_line("press Enter to end");
    }
}
