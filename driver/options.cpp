#include "driver/options.hpp"

#include <sys/stat.h>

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
    return stat(path, &target) == 0 && loaded_from_file(target.st_dev, target.st_ino);
}

// The prompt before a wait for a key, and the wait.
void prompt_and_wait() {
    show_string(key_press_key);
    out_line("\n");
    wait_for_key();
}

// Opens the output file of an -o at `path`; when it cannot be opened, says why on standard
// error, shows the open-failure texts on the screen and waits for a key. Returns whether the
// file is open.
bool open_output_file_of(const char* path) {
    if (path[0] == '\0') {
        report_output_failure(path, output_refusal::no_name, 0);
    } else if (names_string_file(path)) {
        report_output_failure(path, output_refusal::string_file, 0);
    } else if (const int error = open_output_file(path); error != 0) {
        report_output_failure(path, output_refusal::open_failed, error);
    } else {
        return true;
    }
    show_string(key_open_failed);
    out_line("\n\n");
    prompt_and_wait();
    return false;
}

}  // namespace

options_outcome carry_out_options(int argc, const char* const* argv) {
    options_outcome outcome;
    bool help_requested = false;
    bool quiet_requested = false;
    help_topic topic{};
    for (int i = 1; i < argc; ++i) {
        option_request request;
        if (!read_option(argv[i], request)) {
            continue;
        }
        switch (request.kind) {
            case option_kind::help:
                help_requested = true;
                topic = request.topic;
                break;
            case option_kind::count:
                settings.count = request.count;
                break;
            case option_kind::output_file:
                if (!open_output_file_of(request.value)) {
                    outcome.open_failed = true;
                }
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
    if (quiet_requested) {
        turn_screen_off();  // only while an output file is open
    }
    if (!help_requested) {
        return outcome;
    }
    show_help(topic.data());
    if (!output_file_open()) {
        out_line("\n");
        prompt_and_wait();
    }
    outcome.help_shown = true;
    return outcome;
}
