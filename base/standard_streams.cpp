/*
 * Probes the three standard descriptors, plugs the closed ones, and words the message for one that
 * stays closed.
 */
#include "base/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/message_line.hpp"

int guard_standard_descriptors() {
    // Ascending order matters: once 0 is taken, a closed 1 is the lowest free descriptor.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open() returns the lowest free descriptor, which is this one.
        const int opened = open("/", O_RDONLY | O_DIRECTORY);
        if (opened == fd) {
            continue;
        }
        if (opened >= 0) {
            close(opened);
            // Set after close, which may change errno; the successful open left no reason there.
            errno = EBADF;
        }
        return fd;
    }
    return -1;
}

void report_unguarded_descriptor(std::string_view program, int fd, int error) {
    message_line(program)
        .text(standard_stream_name(fd))
        .text(" is closed and nothing can stand in for it: ")
        .text(std::strerror(error));
}
