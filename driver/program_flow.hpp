// The program's top-level order: seed, load, options, title, passes, end.
#pragma once

// Runs the whole program once. Returns the exit status: 1 when the string file could not be
// loaded, an -o file could not be opened or output could not be written; 0 otherwise.
int run_program(int argc, char** argv);
