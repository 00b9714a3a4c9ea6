// The kavlor-check program: its command line, and the guarantee that its report arrived.
#pragma once

#include <cstdio>
#include <string_view>

#include "check/string_file_report.hpp"

// More than one operand, an unknown option, or a reference that does not load.
constexpr int check_usage_error = 2;

// What a usage error shows after its message, and --help first.
inline constexpr std::string_view check_usage =
    "usage: kavlor-check [--reference=REF] [--] [FILE]  (default FILE: kavlor.str)\n"
    "       kavlor-check -h | --help | --version\n";

// The rest of what --help shows.
inline constexpr std::string_view check_help =
    "Checks a kavlor string file with kavlor's own reader: whether it loads, the keys\n"
    "kavlor looks up that have no entry, slips in keys and lines (a space, a missing\n"
    "colon, a byte-order mark, bytes that are no UTF-8), the score line, and texts\n"
    "wider than 76 columns. Findings read FILE:LINE: message, as editors take them.\n"
    "--reference=REF also compares FILE with REF, the file it translates: keys either\n"
    "lacks, texts still as in REF, keys with another number of entries, and how far\n"
    "the translation has come.\n"
    "Exit status: 0 FILE loads and has every key kavlor looks up; 1 it does not load,\n"
    "lacks a key, or the report could not be written; 2 a usage error, or a REF that\n"
    "does not load. See man kavlor-check.\n";

// The program: parses the arguments ([--reference=REF] [FILE], or --help), checks FILE or
// kavlor.str, and at the end makes sure everything written to `out` arrived. Returns
// check_passed or check_failed as check_string_file does (check_passed for --help and
// --version), check_failed when `out` could not be written ("kavlor-check: cannot write
// output" on `err`), check_usage_error for bad arguments after a message and the usage on
// `err`, and for a reference that does not load, after a message on `err`.
int run_check_program(int argc, char** argv, std::FILE* out, std::FILE* err);
