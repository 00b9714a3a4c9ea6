#include <cstdio>

#include "base/standard_streams.hpp"
#include "check/check_program.hpp"

int main(int argc, char** argv) {
    guard_standard_descriptors();
    return run_check_program(argc, argv, stdout, stderr);
}
