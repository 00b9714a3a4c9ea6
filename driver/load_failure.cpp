#include "driver/load_failure.hpp"

#include <sys/stat.h>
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

// The commands that copy each shipped string file found into place, one line each: to
// `destination` (a path, spelt as a shell word), or, where that is empty, each as its
// copy_as says; or else that none was found.
void say_shipped_copies(std::string_view destination) {
    bool found = false;
    for (const shipped_copy& copy : shipped_copies) {
        const found_path path = shipped_file_path(copy.name);
        if (path.size == 0) {
            continue;
        }
        found = true;
        message_line line;
        line.text(copy.use).text(": cp ").shell_word(path.view()).text(" ");
        if (destination.empty()) {
            line.text(copy.copy_as);
        } else {
            line.shell_word(destination);
        }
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

// Whether the string file was refused as an empty regular file of its own, no link: nothing
// in it can be lost, so a shipped file may take its place.
bool is_empty_file(const read_outcome& outcome) {
    struct stat facts {};
    return outcome.code == 0 && outcome.size == 0 && outcome.bytes_read == 0 &&
           lstat(string_file_name, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size == 0;
}

// Whether a copy to `target`, the path of a link that leads to no file (relative to the
// working folder, which holds the link), makes a new file there: nothing has that name, not
// even a link, which cp would not write through, and the folder it names is there.
bool copy_makes_new_file(const found_path& target) {
    struct stat facts {};
    if (lstat(target.bytes.data(), &facts) == 0 || errno != ENOENT) {
        return false;
    }
    const std::string_view named_folder = folder_of(target.view());
    found_path folder;
    append_to_path(folder, named_folder.empty() ? "." : named_folder);
    return stat(folder.bytes.data(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

// The string file's name is a symbolic link that leads to no file: what it names, and the
// copies that would put a shipped file there, where they would make a new file. cp does not
// write through such a link, and taking the link away would lose what the user linked.
void say_dangling_link() {
    const found_path target = read_link(string_file_name);
    if (target.size == 0) {
        return;
    }
    struct stat facts {};
    const bool named_is_missing = lstat(target.bytes.data(), &facts) != 0 && errno == ENOENT;
    message_line()
        .text(string_file_name)
        .text(" is a symbolic link to ")
        .name(target.view())
        .text(named_is_missing ? ", which does not exist" : ", which leads to no file");
    if (copy_makes_new_file(target)) {
        say_shipped_copies(target.view());
    }
}

// Whether `path` is a symbolic link.
bool is_link(const char* path) {
    struct stat facts {};
    return lstat(path, &facts) == 0 && S_ISLNK(facts.st_mode);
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
    // folder of that name: only where there is none, or an empty one, is a shipped file the
    // fix. A link that leads nowhere is the user's own too.
    if (!string_file_exists(outcome)) {
        if (is_link(string_file_name)) {
            say_dangling_link();
        } else {
            say_shipped_copies({});
        }
    } else if (is_empty_file(outcome)) {
        say_shipped_copies({});
    }
}
