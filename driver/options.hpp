// The option step: what the command line asks (driver/command_line.hpp), carried out.
#pragma once

#include "driver/command_line.hpp"

// Carries out `requests` in their order: fills the settings and the current code, and opens
// each -o file when its turn comes; a file that cannot be opened is reported on the screen,
// followed by a wait for a key, before the next request. After the last request, -s turns
// the screen off if a file is open by then, and -h shows the help of the last -h's topic,
// followed by a wait when no file received it. Never ends the process. Returns 1 when help
// was shown, 0 otherwise.
int carry_out_options(const option_requests& requests);

// carry_out_options of what read_command_line finds in argv[1..argc-1]; returns its result.
int parse_options(int argc, char** argv);
