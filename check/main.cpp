#include <cstdio>

#include "base/standard_streams.hpp"
#include "check/string_file_check.hpp"

int main(int argc, char** argv) {
    guard_standard_descriptors();
    return run_check_program(argc, argv, stdout, stderr);
}
