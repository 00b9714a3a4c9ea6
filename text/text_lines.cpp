#include "text/text_lines.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

file_kind kind_of(mode_t mode) {
    constexpr std::pair<mode_t, file_kind> kinds[] = {
        {S_IFREG, file_kind::regular},      {S_IFDIR, file_kind::directory},
        {S_IFIFO, file_kind::fifo},         {S_IFCHR, file_kind::character_device},
        {S_IFBLK, file_kind::block_device}, {S_IFSOCK, file_kind::socket},
    };
    for (const auto& [type, kind] : kinds) {
        if ((mode & S_IFMT) == type) {
            return kind;
        }
    }
    return file_kind::other;
}

// Opens `path` for reading as fopen(path, "rb") would, but without waiting: opening a FIFO
// blocks until a writer comes, so the open itself does not wait. Reads block as they always
// do. Records the kind of file in `outcome` (a link's target's), and a socket's, which no
// open accepts; returns nullptr, with errno set, on failure, and when the open file's kind
// cannot be taken.
std::FILE* open_without_waiting(const char* path, read_outcome& outcome) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat named {};
        if (stat(path, &named) == 0 && S_ISSOCK(named.st_mode)) {
            outcome.kind = file_kind::socket;
        }
        errno = error;
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    outcome.kind = kind_of(status.st_mode);
    outcome.device = status.st_dev;
    outcome.inode = status.st_ino;
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

// The first `ch` in [from, end), or end when there is none.
char* find_byte(char* from, char* end, char ch) {
    void* found = std::memchr(from, ch, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<char*>(found) : end;
}

// Overwrites the line breaks of data[0, size) with NUL and records the line starts; past the
// limit it only counts, so that the outcome tells how far over it the file is. Returns the
// count of line breaks, or read_too_many_lines. The breaks are found by the C library's scan,
// which looks at many bytes at a time; a CR is rare, so its scan seldom runs again.
std::int32_t split_lines(char* data, std::size_t size, line_table_slots& lines,
                         read_outcome& outcome) {
    std::int64_t count = 0;
    char* const end = data + size;
    char* after_last_break = data;
    bool last_break_was_cr = false;
    char* next_lf = find_byte(data, end, '\n');
    char* next_cr = find_byte(data, end, '\r');
    lines[0] = data;
    for (char* at = std::min(next_lf, next_cr); at != end; at = std::min(next_lf, next_cr)) {
        last_break_was_cr = *at == '\r';
        if (last_break_was_cr) {
            ++outcome.carriage_returns;
            if (at + 1 != end && at[1] == '\n') {
                ++outcome.crlf_pairs;
                if (count < max_line_breaks) {
                    const auto bit = static_cast<std::size_t>(count);
                    outcome.crlf_breaks[bit / 64] |= std::uint64_t{1} << (bit % 64);
                }
            }
            next_cr = find_byte(at + 1, end, '\r');
        } else {
            next_lf = find_byte(at + 1, end, '\n');
        }
        ++count;
        after_last_break = at + 1;
        if (count <= max_line_breaks) {
            *at = '\0';
            lines[static_cast<std::size_t>(count)] = at + 1;
        }
    }
    // Split or not, a CR stands in the last place only where it was the last line break.
    outcome.ends_with_cr = size > 0 && after_last_break == end && last_break_was_cr;
    outcome.trailing_bytes = end - after_last_break;
    if (count > max_line_breaks) {
        outcome.line_breaks_over_limit = count;
        return read_too_many_lines;
    }
    lines[static_cast<std::size_t>(count) + 1] = nullptr;
    return static_cast<std::int32_t>(count);
}

// Records the error of the step that failed, before anything else can change errno.
std::int32_t failed(read_outcome& outcome, std::int32_t code, int error) {
    outcome.system_error = error;
    return code;
}

// The steps of the read, in order; the first that fails ends it with its code.
std::int32_t read_into(const char* path, text_buffer_ptr& buffer, line_table_slots& lines,
                       read_outcome& outcome) {
    file_ptr file(open_without_waiting(path, outcome));
    if (!file) {
        return failed(outcome, read_cannot_open, errno);
    }
    // Nothing but a regular file has a size to take: a block device would be read whole and
    // a character device for ever. The kind comes from the open file, so no link or rename
    // can change it between the look and the read.
    if (outcome.kind != file_kind::regular) {
        return failed(outcome, read_not_regular_file, 0);
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        return failed(outcome, read_cannot_seek_end, errno);
    }
    const long end = std::ftell(file.get());
    if (end < 0) {
        return failed(outcome, read_cannot_tell, errno);
    }
    outcome.size = end;
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return failed(outcome, read_cannot_rewind, errno);
    }
    // A sparse file may report a size no buffer could hold; no object may be larger than
    // PTRDIFF_MAX, so such a size never reaches malloc.
    const auto size = static_cast<std::size_t>(end);
    if (size > static_cast<std::size_t>(PTRDIFF_MAX) - buffer_slack) {
        return failed(outcome, read_no_memory, ENOMEM);
    }
    text_buffer_ptr data(static_cast<char*>(std::malloc(size + buffer_slack)));
    if (!data) {
        return failed(outcome, read_no_memory, ENOMEM);
    }
    // One request for every whole block of 512 the file might fill, plus a partial one.
    const std::size_t request = (size / buffer_slack + 1) * buffer_slack;
    const std::size_t got = std::fread(data.get(), 1, request, file.get());
    if (std::ferror(file.get())) {
        return failed(outcome, read_failed, errno);
    }
    // A file that gave fewer bytes than its size would leave bytes of the split unread; the
    // bytes of one that gave more are left out of it.
    outcome.bytes_read = static_cast<std::int64_t>(got);
    if (got < size) {
        return failed(outcome, read_failed, 0);
    }
    // The slack is zeroed, so that what a whole-block copy of a text reads past its end is
    // known bytes (see out_table_line).
    std::memset(data.get() + size, 0, buffer_slack);
    if (std::fclose(file.release()) != 0) {
        return failed(outcome, read_cannot_close, errno);
    }
    const std::int32_t count = split_lines(data.get(), size, lines, outcome);
    if (count >= 0) {
        buffer = std::move(data);
    }
    return count;
}

// What a file that is no regular one is, in words; nullptr for a regular file or none.
const char* kind_words(file_kind kind) {
    constexpr std::pair<file_kind, const char*> words[] = {
        {file_kind::directory, "is a directory"},
        {file_kind::fifo, "is a FIFO, not a regular file"},
        {file_kind::character_device, "is a character device, not a regular file"},
        {file_kind::block_device, "is a block device, not a regular file"},
        {file_kind::socket, "is a socket, not a regular file"},
        {file_kind::other, "is not a regular file"},
    };
    for (const auto& [named, text] : words) {
        if (named == kind) {
            return text;
        }
    }
    return nullptr;
}

}  // namespace

read_outcome read_text_lines(const char* path, text_buffer_ptr& buffer, line_table_slots& lines) {
    buffer.reset();
    read_outcome outcome;
    outcome.code = read_into(path, buffer, lines, outcome);
    return outcome;
}

const char* describe_read_failure(const read_outcome& outcome, reason_words& words) {
    const auto say = [&words](const char* text) {
        std::snprintf(words.data(), words.size(), "%s", text);
        return words.data();
    };
    // What the file is explains more than the step at which it failed.
    if (const char* kind = kind_words(outcome.kind); kind != nullptr) {
        return say(kind);
    }
    switch (outcome.code) {
        case 0:
            if (outcome.size == 0) {
                return say(outcome.bytes_read > 0 ? "reports a size of 0, so none of it is read"
                                                  : "is empty");
            }
            return say("holds no line break");
        case read_too_many_lines:
            std::snprintf(words.data(), words.size(), "holds %lld line breaks, more than %d",
                          static_cast<long long>(outcome.line_breaks_over_limit), max_line_breaks);
            return words.data();
        case read_no_memory:
            return say("is too large for memory");
        case read_failed:
            if (outcome.bytes_read >= 0 && outcome.bytes_read < outcome.size) {
                std::snprintf(words.data(), words.size(),
                              "held %lld bytes, fewer than its size of %lld said",
                              static_cast<long long>(outcome.bytes_read),
                              static_cast<long long>(outcome.size));
                return words.data();
            }
            break;
        default:
            break;
    }
    return say(outcome.system_error != 0 ? std::strerror(outcome.system_error) : "cannot be read");
}
