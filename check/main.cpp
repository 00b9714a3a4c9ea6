#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/message_line.hpp"
#include "base/standard_streams.hpp"
#include "check/check_program.hpp"
#include "check/out_of_memory.hpp"

int main(int argc, char** argv) {
    // A file the check opened must never take the place of a closed standard stream.
    if (const int fd = guard_standard_descriptors(); fd >= 0) {
        const int error = errno;
        message_line(check_program_name)
            .text(standard_stream_name(fd))
            .text(" is closed and nothing can stand in for it: ")
            .text(std::strerror(error));
        return 1;
    }
    end_when_out_of_memory();
    return run_check_program(argc, argv, stdout);
}
