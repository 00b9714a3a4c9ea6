// The command line: single-letter options, each with its value in the same argument.
#pragma once

// Reads argv[1..argc-1] into settings and the current code, opening -o files as they come
// (a file that cannot be opened is reported on the screen, followed by a wait for a key)
// and showing help for -h after the last argument. Never ends the process.
// Returns 1 when help was shown, 0 otherwise.
int parse_options(int argc, char** argv);
