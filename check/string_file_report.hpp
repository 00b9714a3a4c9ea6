// kavlor-check's report: what kavlor will make of a string file, found with the program's own
// reader, loader and key lists, and the order and wording of every finding.
#pragma once

#include <cstdio>

struct reference_file;

constexpr int check_passed = 0;  // the file loads and every key has an entry
constexpr int check_failed = 1;  // it does not load, a key lacks an entry, or output failed

// What the command line asks of the report.
struct report_request {
    // The file that the checked one translates, or nullptr.
    const reference_file* reference = nullptr;
    // The summary lines alone, as a translator checks how far the work has come.
    bool summary_only = false;
    // The file is the one kavlor reads, as the command line named none.
    bool default_file = false;
};

// Checks the string file at `path` with the program's reader and loader and writes a short
// report for a person to `out`, every line beginning with the file's name (escaped as
// escape_name shows names). First the summary lines: whether it loads (where it does not,
// beside a reference and named by no command line, that it is the file checked), its line
// breaks and the room they leave, its CRs and the fix for them, the keys it lacks, its help
// topics, and with a reference how many keys are translated. Then, unless `request` asks for
// the summary alone, the findings about the whole file as "FILE: message", and every finding
// about one line, those of the comparison with the reference included, in one list in file
// order as "FILE:LINE: message" or "FILE:LINE:COLUMN: message" (a line's findings about the
// whole of it first). Keys and texts in findings are shortened to their start (see
// quoted_text). Returns check_passed when the file loads and every looked-up key has an
// entry, check_failed otherwise; every other finding is a note that does not change the
// result. The process-wide string table is left released.
int check_string_file(const char* path, std::FILE* out, const report_request& request = {});
