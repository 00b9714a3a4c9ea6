#include "tests/support/scripted_writes.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

struct script {
    bool active = false;
    int fd = -1;
    std::vector<scripted_writes::failure> failures;
    int failing_from = 0;
    int writes = 0;
    std::vector<std::string> received;
    std::size_t most_per_write = 0;  // 0: no cut
};
script active;

// The errno of the write under way, or -1 when it does not fail.
int failure_of_write(int number) {
    for (const scripted_writes::failure& f : active.failures) {
        if (f.write == number) {
            return f.error;
        }
    }
    return active.failing_from != 0 && number >= active.failing_from ? ENOSPC : -1;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
    static const auto library_write =
        reinterpret_cast<ssize_t (*)(int, const void*, std::size_t)>(dlsym(RTLD_NEXT, "write"));
    if (library_write == nullptr) {
        std::abort();
    }
    if (!active.active || fd != active.fd) {
        return library_write(fd, data, size);
    }
    if (const int error = failure_of_write(++active.writes); error >= 0) {
        errno = error;
        return -1;
    }
    if (active.most_per_write != 0 && size > active.most_per_write) {
        size = active.most_per_write;
    }
    const ssize_t written = library_write(fd, data, size);
    if (written > 0) {
        active.received.emplace_back(static_cast<const char*>(data),
                                     static_cast<std::size_t>(written));
    }
    return written;
}

scripted_writes::scripted_writes(int fd, std::vector<failure> failures, int failing_from) {
    active = script{true, fd, std::move(failures), failing_from, 0, {}, 0};
}

scripted_writes::~scripted_writes() {
    active.active = false;
}

void scripted_writes::cut_each_write_to(std::size_t bytes) {
    active.most_per_write = bytes;
}

int scripted_writes::writes() const {
    return active.writes;
}

std::string scripted_writes::received() const {
    std::string all;
    for (const std::string& bytes : active.received) {
        all += bytes;
    }
    return all;
}

const std::vector<std::string>& scripted_writes::each_received() const {
    return active.received;
}
