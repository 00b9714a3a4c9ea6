// kavlor-check's report: what kavlor will make of a string file, found with the program's own
// reader, loader and key definitions.
#pragma once

#include <cstdio>

struct reference_file;

constexpr int check_passed = 0;  // the file loads and every key has an entry
constexpr int check_failed = 1;  // it does not load, a key lacks an entry, or output failed

// Checks the string file at `path` with the program's reader and loader and writes a short
// report for a person to `out`: summary lines, findings about the whole file as
// "FILE: message" and findings about one line as "FILE:LINE: message", in file order; with a
// `reference`, the file it translates, and a file that loads, the comparison with it after
// them (see write_reference_comparison). Returns check_passed when the file loads and every
// looked-up key has an entry, check_failed otherwise; every other finding is a note that does not
// change the result. The process-wide string table is left released.
int check_string_file(const char* path, std::FILE* out, const reference_file* reference = nullptr);
