#include "driver/options.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "base/run_settings.hpp"
#include "driver/diagnostics.hpp"
#include "driver/keyboard.hpp"
#include "profile/profile_roll.hpp"
#include "text/fixed_keys.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

// Whether `path` names the file the string table was loaded from, by whatever path. Opening
// it for writing would empty the user's own texts, so such a path counts as one that cannot
// be opened. False while no table is loaded.
bool names_string_file(const char* path) {
    struct stat target {};
    struct stat loaded {};
    return loaded_table.path[0] != '\0' && stat(path, &target) == 0 &&
           stat(loaded_table.path.data(), &loaded) == 0 && target.st_dev == loaded.st_dev &&
           target.st_ino == loaded.st_ino;
}

// Opens the output file at `path` for writing, or says on standard error why not; returns
// nullptr when it is not opened.
std::FILE* open_for_output(const char* path) {
    if (path[0] == '\0') {
        report_output_failure(path, output_refusal::no_name, 0);
        return nullptr;
    }
    if (names_string_file(path)) {
        report_output_failure(path, output_refusal::string_file, 0);
        return nullptr;
    }
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        report_output_failure(path, output_refusal::open_failed, errno);
    }
    return file;
}

void open_output_file(const char* path) {
    // Bytes the earlier file still buffers go out first: if this -o names the same file, the
    // opening empties it, and those bytes must not land over what this file receives when
    // the earlier stream closes.
    flush_output_file();
    std::FILE* file = open_for_output(path);
    if (file == nullptr) {
        settings.open_failed = true;
        show_string(key_open_failed);
        out_line("\n\n");
        show_string(key_press_key);
        out_line("\n");
        wait_for_key();
        return;
    }
    // The file of an earlier -o keeps what it received and receives nothing more.
    const char* earlier = settings.out_path;
    if (const int error = close_output_file(); error != 0) {
        report_write_failure(earlier, error);
        settings.write_failed = true;
    }
    // A bulk run writes hundreds of megabytes here: a buffer of 64 KiB instead of the default
    // 4 KiB saves most of the system calls, which cost more than the rest of the run.
    static char buffer[64 * 1024];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    settings.out_file = file;
    settings.out_path = path;
    settings.to_file = true;
}

}  // namespace

int carry_out_options(const option_requests& requests) {
    bool help_requested = false;
    bool quiet_requested = false;
    help_topic topic{};
    for (const option_request& request : requests) {
        switch (request.kind) {
            case option_kind::help:
                help_requested = true;
                topic = request.topic;
                break;
            case option_kind::count:
                settings.count = request.count;
                break;
            case option_kind::output_file:
                open_output_file(request.value);
                break;
            case option_kind::quiet:
                quiet_requested = true;
                break;
            case option_kind::upp:
                give_upp(request.value);
                settings.upp_given = true;
                break;
            case option_kind::alt_mode:
                settings.alt_mode = true;
                break;
        }
    }
    if (quiet_requested && settings.to_file) {
        hand_over_output();  // what was written before goes where the flags pointed then
        settings.quiet = true;
    }
    if (!help_requested) {
        return 0;
    }
    show_help(topic.data());
    if (!settings.to_file) {
        out_line("\n");
        show_string(key_press_key);
        out_line("\n");
        wait_for_key();
    }
    return 1;
}

int parse_options(int argc, char** argv) {
    return carry_out_options(read_command_line(argc, argv));
}
