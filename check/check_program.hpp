// The kavlor-check program: its command line, the files it checks, its status, and the
// guarantee that its report arrived.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "check/string_file_report.hpp"

// The name that begins the program's messages on standard error.
inline constexpr std::string_view check_program_name = "kavlor-check";

// More than one operand, an unknown option, an empty file name, or a reference that does not
// load.
constexpr int check_usage_error = 2;

// What a usage error shows after its message, and --help first.
inline constexpr std::string_view check_usage =
    "usage: kavlor-check [--reference=REF] [--summary] [--] [FILE]\n"
    "       kavlor-check -h | --help | --version\n";

// The rest of what --help shows.
std::string check_help();

// The program: reads the arguments ([--reference=REF] [--summary] [FILE], or --help, or
// --version), checks FILE or the string file kavlor reads, and at the end makes sure
// everything written to `out` arrived. Returns check_passed or check_failed as
// check_string_file does (check_passed for --help and --version); check_failed when `out`
// could not be written, after "kavlor-check: cannot write output" on standard error;
// check_usage_error for bad arguments, after a message and the usage on standard error, and
// for a reference that does not load, after a message there.
int run_check_program(int argc, char** argv, std::FILE* out);
