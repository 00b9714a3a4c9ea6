#include "driver/program_flow.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "base/run_settings.hpp"
#include "base/standard_streams.hpp"
#include "driver/diagnostics.hpp"
#include "driver/keyboard.hpp"
#include "driver/load_failure.hpp"
#include "driver/options.hpp"
#include "profile/dice.hpp"
#include "profile/profile_report.hpp"
#include "text/fixed_keys.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

void run_passes() {
    out_line("\n");
    show_string(settings.alt_mode ? key_alt_mode_title : key_title);
    for (;;) {
        for (std::int32_t done = 0; done < settings.count; ++done) {
            out_literal("\n\n");  // two line feeds before each profile, and two after
            profile_step();
            out_literal("\n\n");
            hand_over_output();
            // A count may be two billion: nothing is rolled for destinations that are gone.
            if (!output_alive()) {
                return;
            }
        }
        // A run that writes a file is a script's run: one pass, no questions.
        if (settings.to_file || !output_alive()) {
            return;
        }
        show_string(key_question);
        if (read_answer() != 'y') {
            return;
        }
    }
}

// Closes the output file and releases the table; names on standard error each destination
// that lost output. Returns whether every write reached its destination.
bool close_down() {
    bool written = !settings.write_failed;
    const char* path = settings.out_path;
    const int file_error = close_output_file();
    release_string_table();
    if (const int screen_error = finish_screen(); screen_error != 0) {
        report_write_failure("standard output", screen_error);
        written = false;
    }
    if (file_error != 0) {
        report_write_failure(path, file_error);
        written = false;
    }
    return written;
}

}  // namespace

int run_program(int argc, char** argv) {
    if (const int fd = guard_standard_descriptors(); fd >= 0) {
        report_unguarded_descriptor(fd, errno);
        return 1;
    }
    seed_dice(static_cast<unsigned>(std::time(nullptr)));
    int status = 0;
    if (load_string_table() == 0) {
        report_load_failure(loaded_table.file);
        read_answer();
        status = 1;
    } else if (parse_options(argc, argv) == 0) {
        run_passes();
    }
    report_missing_keys();
    if (settings.open_failed) {
        status = 1;
    }
    if (!close_down()) {
        std::fputs("Error: Cannot write output\n", stderr);
        status = 1;
    }
    return status;
}
