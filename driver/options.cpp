#include "driver/options.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "base/run_settings.hpp"
#include "driver/diagnostics.hpp"
#include "driver/keyboard.hpp"
#include "profile/profile_roll.hpp"
#include "text/fixed_keys.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

// Help compares no more than two characters of a topic with each key.
using help_topic = std::array<char, 3>;

bool is_c_space(char ch) {
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Reads a count as atoi does (blanks, a sign, digits up to the first non-digit, 0 without
// digits), but a value beyond the range of the count stops at its nearest end.
std::int32_t read_count(const char* p) {
    while (is_c_space(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // Accumulate towards the negative end, which has room for every magnitude.
    std::int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 - (*p - '0');
        if (value < INT32_MIN) {
            return negative ? INT32_MIN : INT32_MAX;
        }
        ++p;
    }
    if (!negative) {
        return value < -INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(value);
}

void set_topic(help_topic& topic, const char* value) {
    if (value[0] == '\0') {
        topic = {key_help[0], key_help[1], '\0'};
        return;
    }
    topic = {value[0], value[1], '\0'};  // value[1] is the terminator of a one-character topic
}

// Whether `path` names the file the string table was loaded from, by whatever path. Opening
// it for writing would empty the user's own texts, so such a path counts as one that cannot
// be opened. False while no table is loaded.
bool names_string_file(const char* path) {
    struct stat target {};
    struct stat loaded {};
    return !strings.path.empty() && stat(path, &target) == 0 &&
           stat(strings.path.c_str(), &loaded) == 0 && target.st_dev == loaded.st_dev &&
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
    if (settings.out_file != nullptr && std::fflush(settings.out_file) != 0) {
        settings.write_failed = true;
    }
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
    if (settings.out_file != nullptr) {
        const bool failed = std::ferror(settings.out_file) != 0;
        if (std::fclose(settings.out_file) != 0 || failed) {
            settings.write_failed = true;
        }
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

int parse_options(int argc, char** argv) {
    bool help_requested = false;
    bool quiet_requested = false;
    help_topic topic{};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-' || arg[1] == '\0') {
            continue;
        }
        const char* value = arg + 2;
        switch (arg[1]) {
            case 'h':
                help_requested = true;
                set_topic(topic, value);
                break;
            case 'n':
                settings.count = read_count(value);
                break;
            case 'o':
                open_output_file(value);
                break;
            case 's':
                quiet_requested = true;
                break;
            case 'u':
                give_upp(value);
                settings.upp_given = true;
                break;
            case 'w':
                settings.alt_mode = true;
                break;
            default:
                break;
        }
    }
    if (quiet_requested && settings.to_file) {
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
