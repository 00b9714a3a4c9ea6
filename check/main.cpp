#include <cerrno>
#include <cstdio>

#include "base/standard_streams.hpp"
#include "check/check_program.hpp"
#include "check/out_of_memory.hpp"

int main(int argc, char** argv) {
    // A file the check opened must never take the place of a closed standard stream.
    if (const int fd = guard_standard_descriptors(); fd >= 0) {
        report_unguarded_descriptor(check_program_name, fd, errno);
        return 1;
    }
    end_when_out_of_memory();
    return run_check_program(argc, argv, stdout);
}
