// Printing the current profile through the string table.
#pragma once

// Rolls a profile (its code too, unless one was given) and prints it.
void profile_step();

// Writes the current profile: the code, each rating's texts and the score, or in the
// alternative mode the dv, cd and id texts alone.
void print_profile();
