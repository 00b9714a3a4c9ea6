// kavlor-check: tells the author of a string file what kavlor will make of it, using the
// program's own reader, loader and key definitions.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

constexpr int check_passed = 0;       // the file loads and every key has an entry
constexpr int check_failed = 1;       // it does not load, a key lacks an entry, or output failed
constexpr int check_usage_error = 2;  // more than one operand, or an unknown option

// Every key kavlor can look up, once each: the fixed keys, then the rating keys in slot order.
std::vector<std::string> looked_up_keys();

// Checks the string file at `path` with the program's reader and loader and writes a short
// report for a person to `out`. Returns check_passed when the file loads and every looked-up
// key has an entry, check_failed otherwise; problems of the "spf" text and keys nothing looks
// up are reported but do not change the result. The process-wide string table is left
// released.
int check_string_file(const char* path, std::FILE* out);

// The program: parses the arguments ([FILE] or --help), checks FILE or kavlor.str, and at the
// end makes sure everything written to `out` arrived. Returns check_passed or check_failed
// as check_string_file does (check_passed for --help), check_failed when `out` could not be
// written ("kavlor-check: cannot write output" on `err`), check_usage_error for bad arguments
// after a message and the usage line on `err`.
int run_check_program(int argc, char** argv, std::FILE* out, std::FILE* err);

// A key as the report shows it: as it is when it is printable ASCII without spaces, commas,
// quotes or backslashes; otherwise in double quotes, with \" \\ and \xNN escapes (so an
// empty key shows as "").
std::string shown_key(std::string_view key);

// The width of a UTF-8 text in characters: every byte but the continuation bytes of a
// sequence, so an umlaut counts one column. Bytes that are no UTF-8 count one each.
std::size_t utf8_width(std::string_view text);

// `keys` in their order, shown with shown_key, where each run of keys that share their stem
// and end in consecutive decimal numbers (dr3, dr4, ... dr7) becomes one item "dr3-dr7".
std::vector<std::string> join_key_runs(const std::vector<std::string>& keys);
