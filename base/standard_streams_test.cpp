#include "base/standard_streams.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// What the guard did in a child process that closed `closed` first (and, with `limit`, could
// open no descriptor above it): the guard's result, errno, and for each of descriptors 0 to
// 2, whether it is a directory that refuses writes. Encoded in the child's exit status.
struct guard_outcome {
    int result = 0;
    int error = 0;
    bool placeholder[3] = {};
};

guard_outcome run_guard(std::initializer_list<int> closed, rlim_t limit = 0) {
    const pid_t child = fork();
    if (child == 0) {
        for (const int fd : closed) {
            close(fd);
        }
        if (limit != 0) {
            const rlimit lower{limit, limit};
            setrlimit(RLIMIT_NOFILE, &lower);
        }
        const int result = guard_standard_descriptors();
        const int error = result >= 0 ? errno : 0;
        int bits = 0;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st {};
            const bool refuses = write(fd, "x", 0) < 0 || write(fd, "x", 1) < 0;
            if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && refuses) {
                bits |= 1 << fd;
            }
        }
        // result -1..2 as 0..3, EMFILE or not, and the three bits.
        _exit((result + 1) | (error == EMFILE ? 4 : 0) | bits << 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const int code = WEXITSTATUS(status);
    guard_outcome outcome;
    outcome.result = (code & 3) - 1;
    outcome.error = (code & 4) != 0 ? EMFILE : 0;
    for (int fd = 0; fd <= 2; ++fd) {
        outcome.placeholder[fd] = (code >> (3 + fd) & 1) != 0;
    }
    return outcome;
}

TEST(GuardStandardDescriptors, FillsEachClosedOneWithADirectory) {
    struct row {
        const char* name;
        std::initializer_list<int> closed;
    };
    const row rows[] = {
        {"none closed", {}}, {"stdin", {0}},           {"stdout", {1}},
        {"stderr", {2}},     {"all three", {0, 1, 2}},
    };
    for (const row& r : rows) {
        const guard_outcome outcome = run_guard(r.closed);
        EXPECT_EQ(outcome.result, -1) << r.name;
        for (int fd = 0; fd <= 2; ++fd) {
            bool was_closed = false;
            for (const int c : r.closed) {
                was_closed = was_closed || c == fd;
            }
            EXPECT_EQ(outcome.placeholder[fd], was_closed) << r.name << ", descriptor " << fd;
        }
    }
}

// With no descriptor to spare, a closed stdout cannot be filled: the guard says which and
// why, and the program must not run.
TEST(GuardStandardDescriptors, SaysWhichCouldNotBeFilled) {
    const guard_outcome outcome = run_guard({1}, 1);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.error, EMFILE);
}

}  // namespace
