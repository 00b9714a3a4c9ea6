# Cross-builds for 64-bit Arm (arm64) with Debian's cross compilers, g++-aarch64-linux-gnu and
# gcc-aarch64-linux-gnu, and runs the built programs under qemu-user, so ctest runs the tests on
# an x86 machine: scripts/install-deps --arm64 installs all three and GoogleTest for arm64.
# The arm64 preset uses it; by hand:
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(kavlor_cross_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${kavlor_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${kavlor_cross_triple}-g++)
# Debian's multiarch folder, /usr/lib/aarch64-linux-gnu, holds the arm64 libraries installed
# from the archive (libgtest-dev:arm64) beside the host's own in theirs: packages and libraries
# are looked for there, and the host's, in /usr/lib/x86_64-linux-gnu, are never found. Programs
# (Python, the shells) are the host's.
set(CMAKE_LIBRARY_ARCHITECTURE ${kavlor_cross_triple})

# The cross C library lives in /usr/aarch64-linux-gnu: qemu takes its dynamic loader and
# libraries from there instead of the host's. ctest, gtest_discover_tests and every command
# that names a built program put this in front of it.
find_program(KAVLOR_QEMU_AARCH64 qemu-aarch64)
if(NOT KAVLOR_QEMU_AARCH64)
    message(WARNING "qemu-aarch64 is missing (scripts/install-deps --arm64 installs it): "
        "the arm64 programs build, but no test can run them")
    set(KAVLOR_QEMU_AARCH64 qemu-aarch64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${KAVLOR_QEMU_AARCH64} -L /usr/${kavlor_cross_triple})
