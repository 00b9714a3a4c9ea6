/*
 * The view shrinks by what each write accepted, so the next pass resumes there.
 */
#include "base/descriptor_write.hpp"

#include <unistd.h>

#include <cerrno>

int write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Cleared so that no stale errno is returned for a failure that sets none.
        errno = 0;
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 && errno != 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}
