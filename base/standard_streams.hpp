// Guarding descriptors 0, 1 and 2 before the program opens any file.
#pragma once

#include <string_view>

// Fills each of descriptors 0, 1 and 2 that is closed with the root directory opened
// read-only, so that a file opened later can never take its place. Such a placeholder needs
// no /dev: writes to it fail, reads fail as the end of input does, and a name that leads
// back to it (/dev/stdout, /proc/self/fd/1) cannot be opened for writing ("Is a directory").
// Returns -1 when every closed descriptor is filled, or else the first one that could not
// be, with errno saying why; the program must not run then, since a file it opened could
// receive what was meant for the screen.
int guard_standard_descriptors();

// Says on standard error, as `program`, that descriptor `fd` (0, 1 or 2) was closed and could
// not be filled, for `error`: the program then ends without running.
void report_unguarded_descriptor(std::string_view program, int fd, int error);

// The name of standard descriptor `fd` (0, 1 or 2) in a message: "standard input",
// "standard output" or "standard error".
constexpr const char* standard_stream_name(int fd) {
    constexpr const char* names[] = {"standard input", "standard output", "standard error"};
    return names[fd];
}
