// What the command line asked of the run: filled by the option step, read everywhere else.
// Where the text goes (the screen, the output file) is the output channel's own record.
#pragma once

#include <cstdint>

struct run_settings {
    std::int32_t count = 1;
    bool upp_given = false;
    bool alt_mode = false;
};

// The one instance, process-wide for the whole run.
inline run_settings settings;
