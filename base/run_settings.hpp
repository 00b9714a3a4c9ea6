// The settings of one run: filled by the option step, read everywhere else.
#pragma once

#include <cstdint>
#include <cstdio>

struct run_settings {
    // On only while out_file is open; the output channel relies on it.
    bool to_file = false;
    // On only together with to_file, so every text reaches at least one destination.
    bool quiet = false;
    std::int32_t count = 1;
    bool upp_given = false;
    bool alt_mode = false;
    std::FILE* out_file = nullptr;
    // The path of out_file as the command line gave it, for messages; null while none is open.
    const char* out_path = nullptr;
    // Some -o could not be opened; the run goes on, but must not end with success.
    bool open_failed = false;
    // An output file replaced by a later -o could not be written out when it was closed.
    bool write_failed = false;
};

// The one instance, process-wide for the whole run.
inline run_settings settings;
