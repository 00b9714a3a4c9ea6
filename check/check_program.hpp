// The kavlor-check program: its command line, and the guarantee that its report arrived.
#pragma once

#include <cstdio>
#include <string_view>

#include "check/string_file_report.hpp"

constexpr int check_usage_error = 2;  // more than one operand, or an unknown option

// What --help writes, and a usage error after its message.
inline constexpr std::string_view check_usage =
    "usage: kavlor-check [--] [FILE]  (FILE: kavlor.str if none is given)\n"
    "       kavlor-check -h | --help | --version\n";

// The program: parses the arguments ([FILE] or --help), checks FILE or kavlor.str, and at the
// end makes sure everything written to `out` arrived. Returns check_passed or check_failed
// as check_string_file does (check_passed for --help), check_failed when `out` could not be
// written ("kavlor-check: cannot write output" on `err`), check_usage_error for bad arguments
// after a message and the usage on `err`.
int run_check_program(int argc, char** argv, std::FILE* out, std::FILE* err);
