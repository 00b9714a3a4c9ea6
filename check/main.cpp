#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/standard_streams.hpp"
#include "check/check_program.hpp"

int main(int argc, char** argv) {
    // A file the check opened must never take the place of a closed standard stream.
    if (const int fd = guard_standard_descriptors(); fd >= 0) {
        std::fprintf(stderr, "kavlor-check: %s is closed and nothing can stand in for it: %s\n",
                     standard_stream_name(fd), std::strerror(errno));
        return 1;
    }
    return run_check_program(argc, argv, stdout, stderr);
}
