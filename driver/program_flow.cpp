#include "driver/program_flow.hpp"

#include <cerrno>
#include <ctime>

#include "base/message_line.hpp"
#include "base/run_settings.hpp"
#include "base/standard_streams.hpp"
#include "driver/diagnostics.hpp"
#include "driver/keyboard.hpp"
#include "driver/load_failure.hpp"
#include "driver/options.hpp"
#include "profile/dice.hpp"
#include "profile/profile_report.hpp"
#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

// Two line feeds: the opening's, and those before and after each profile.
void write_spacing() {
    out_literal("\n\n");
}

void run_passes() {
    // A wait of the option step that could not be shown gave up the screen; with no file
    // to write either, nothing of the run could reach anyone.
    if (!output_alive()) {
        return;
    }
    write_spacing();
    show_string(settings.alt_mode ? key_alt_mode_title : key_title);
    for (;;) {
        for (std::int32_t done = 0; done < settings.count; ++done) {
            write_spacing();
            profile_step();
            write_spacing();
            end_of_profile();
            // A count may be two billion: nothing is rolled for destinations that are gone.
            if (!output_alive()) {
                return;
            }
        }
        // A run that writes a file is a script's run: one pass, no questions.
        if (output_file_open()) {
            return;
        }
        show_string(key_question);
        if (read_answer() != 'y') {
            return;
        }
    }
}

}  // namespace

int run_program(int argc, char** argv) {
    if (const int fd = guard_standard_descriptors(); fd >= 0) {
        report_unguarded_descriptor(kavlor_program, fd, errno);
        return 1;
    }
    start_output_channel();
    seed_dice(static_cast<unsigned>(std::time(nullptr)));
    int status = 0;
    if (load_string_table(string_file_name, known_keys) == 0) {
        report_load_failure(loaded_table.file);
        wait_for_enter_to_end();
        status = 1;
    } else {
        const options_outcome options = carry_out_options(argc, argv);
        if (!options.help_shown) {
            run_passes();
        }
        if (options.open_failed) {
            status = 1;
        }
    }
    report_missing_keys();
    const bool nothing_lost = report_output_losses();
    release_string_table();
    if (!nothing_lost) {
        message_line(message_line::without_program_name{}).text("Error: Cannot write output");
        status = 1;
    }
    return status;
}
