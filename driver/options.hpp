// The option step: what the command line asks (driver/command_line.hpp), carried out.
#pragma once

#include "driver/command_line.hpp"

// What carrying out the options came to, for the rest of the run.
struct options_outcome {
    // -h showed help: the run ends without passes.
    bool help_shown = false;
    // Some -o file was not opened: the run goes on, but must not end with success.
    bool open_failed = false;
};

// Reads argv[1..argc-1] one argument at a time and carries out each option of the program
// before the next argument is read; any other argument is passed over. Fills the settings and
// the current code, and opens each -o file when its turn comes; a file that cannot be opened
// is reported on the screen, followed by a wait for a key, before the next argument. After the
// last one, -s turns the screen off if a file is open by then, and -h shows the help of the
// last -h's topic, followed by a wait when no file received it. Never ends the process.
// Returns what came of it.
options_outcome carry_out_options(int argc, const char* const* argv);
