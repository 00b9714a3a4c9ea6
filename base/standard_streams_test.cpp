#include "base/standard_streams.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <initializer_list>

namespace {

// Closes descriptors of 0, 1 and 2 for the length of a test and puts the originals back
// afterwards, so that gtest's own output is unharmed. No fork: it cannot run under every
// emulator the suite runs in.
class closed_standard_descriptors {
public:
    explicit closed_standard_descriptors(std::initializer_list<int> closed) {
        for (const int fd : closed) {
            saved_[static_cast<std::size_t>(fd)] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
            close(fd);
        }
    }
    ~closed_standard_descriptors() {
        for (int fd = 0; fd <= 2; ++fd) {
            const int saved = saved_[static_cast<std::size_t>(fd)];
            if (saved >= 0) {
                dup2(saved, fd);
                close(saved);
            }
        }
    }
    closed_standard_descriptors(const closed_standard_descriptors&) = delete;
    closed_standard_descriptors& operator=(const closed_standard_descriptors&) = delete;

private:
    std::array<int, 3> saved_ = {-1, -1, -1};
};

// Whether `fd` is a directory open for reading only, which no write can reach.
bool is_placeholder(int fd) {
    struct stat st {};
    const int flags = fcntl(fd, F_GETFL);
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && flags != -1 &&
           (flags & O_ACCMODE) == O_RDONLY;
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
        int result = 0;
        std::array<bool, 3> placeholder{};
        {
            closed_standard_descriptors closed(r.closed);
            result = guard_standard_descriptors();
            for (int fd = 0; fd <= 2; ++fd) {
                placeholder[static_cast<std::size_t>(fd)] = is_placeholder(fd);
            }
        }
        EXPECT_EQ(result, -1) << r.name;
        for (int fd = 0; fd <= 2; ++fd) {
            bool was_closed = false;
            for (const int c : r.closed) {
                was_closed = was_closed || c == fd;
            }
            EXPECT_EQ(placeholder[static_cast<std::size_t>(fd)], was_closed)
                << r.name << ", descriptor " << fd;
        }
    }
}

// With no descriptor to spare, a closed stdout cannot be filled: the guard says which and
// why, and the program must not run.
TEST(GuardStandardDescriptors, SaysWhichCouldNotBeFilled) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    int result = 0;
    int error = 0;
    {
        closed_standard_descriptors closed({1});
        const rlimit none_free{1, before.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &none_free) == 0) {
            result = guard_standard_descriptors();
            error = errno;
            setrlimit(RLIMIT_NOFILE, &before);
        }
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(error, EMFILE);
}

}  // namespace
