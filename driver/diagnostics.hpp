// Messages for the person at the screen on why something failed: one line each on standard
// error, in the form "kavlor: ...". Standard output never receives them. (A string file that
// did not load has messages of its own, in driver/load_failure.hpp; text that could not be
// written is named by the output channel, which knows its destinations.)
#pragma once

// Why an -o file was not opened.
enum class output_refusal {
    no_name,      // -o without a value
    string_file,  // the path names the string file
    open_failed,  // the system refused; see the error
};

// An -o whose file was not opened: names the path, its control bytes escaped, and says why
// (`error` is the errno of open_failed).
void report_output_failure(const char* path, output_refusal why, int error);

// When a lookup of this run fell back, names the keys without an entry in the order first
// met (the first eight, then how many more) and points to kavlor-check; else writes nothing.
void report_missing_keys();
