#include "driver/program_flow.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/run_settings.hpp"
#include "base/standard_streams.hpp"
#include "driver/diagnostics.hpp"
#include "driver/keyboard.hpp"
#include "driver/options.hpp"
#include "profile/dice.hpp"
#include "profile/profile_report.hpp"
#include "text/fixed_keys.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

void run_passes() {
    out_line("\n");
    show_string(settings.alt_mode ? key_alt_title : key_title);
    for (;;) {
        for (std::int32_t done = 0; done < settings.count; ++done) {
            out_line("\n");
            profile_step();
            out_line("\n");
        }
        // A run that writes a file is a script's run: one pass, no questions.
        if (settings.to_file) {
            return;
        }
        show_string(key_question);
        if (read_answer() != 'y') {
            return;
        }
    }
}

// Closes the output file and releases the table; returns whether every write reached its
// destination.
bool close_down() {
    bool written = !settings.write_failed;
    if (settings.to_file) {
        const bool failed = std::ferror(settings.out_file) != 0;
        if (std::fclose(settings.out_file) != 0 || failed) {
            written = false;
        }
        settings.out_file = nullptr;
        settings.to_file = false;
    }
    release_string_table();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        written = false;
    }
    return written;
}

}  // namespace

int run_program(int argc, char** argv) {
    guard_standard_descriptors();
    seed_dice(static_cast<unsigned>(std::time(nullptr)));
    int status = 0;
    if (load_string_table() == 0) {
        std::puts("\nError: Cannot load kavlor.str text file!\n");
        report_load_failure(string_file_name, strings.file);
        read_answer();
        status = 1;
    } else if (parse_options(argc, argv) == 0) {
        run_passes();
    }
    if (settings.open_failed) {
        status = 1;
    }
    if (!close_down()) {
        std::fputs("Error: Cannot write output\n", stderr);
        status = 1;
    }
    return status;
}
