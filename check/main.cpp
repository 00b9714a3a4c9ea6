#include <cerrno>
#include <cstdio>

#include "base/standard_streams.hpp"
#include "check/check_program.hpp"

int main(int argc, char** argv) {
    // A file the check opened must never take the place of a closed standard stream.
    if (const int fd = guard_standard_descriptors(); fd >= 0) {
        report_unguarded_descriptor(check_program_name, fd, errno);
        return 1;
    }
    return run_check_program(argc, argv, stdout);
}
