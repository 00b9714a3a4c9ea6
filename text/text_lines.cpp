#include "text/text_lines.hpp"

#include <cstdio>

namespace {

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Overwrites the line breaks of data[0, size) with NUL and records the line starts.
// Returns the count of line breaks, or read_too_many_lines before a slot would overflow.
std::int32_t split_lines(char* data, std::size_t size, line_table_slots& lines) {
    std::int32_t count = 0;
    lines[0] = data;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\r' && data[i] != '\n') {
            continue;
        }
        if (count == max_line_breaks) {
            return read_too_many_lines;
        }
        data[i] = '\0';
        ++count;
        lines[static_cast<std::size_t>(count)] = data + i + 1;
    }
    lines[static_cast<std::size_t>(count) + 1] = nullptr;
    return count;
}

}  // namespace

std::int32_t read_text_lines(const char* path, text_buffer_ptr& buffer, line_table_slots& lines) {
    buffer.reset();
    file_ptr file(std::fopen(path, "rb"));
    if (!file) {
        return read_cannot_open;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        return read_cannot_seek_end;
    }
    const long end = std::ftell(file.get());
    if (end < 0) {
        return read_cannot_tell;
    }
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return read_cannot_rewind;
    }
    // Some files (a directory, say) report sizes no buffer could hold; no object may be
    // larger than PTRDIFF_MAX, so such a size never reaches malloc.
    const auto size = static_cast<std::size_t>(end);
    if (size > static_cast<std::size_t>(PTRDIFF_MAX) - buffer_slack) {
        return read_no_memory;
    }
    text_buffer_ptr data(static_cast<char*>(std::malloc(size + buffer_slack)));
    if (!data) {
        return read_no_memory;
    }
    // One request for every whole block of 512 the file might fill, plus a partial one.
    const std::size_t request = (size / buffer_slack + 1) * buffer_slack;
    const std::size_t got = std::fread(data.get(), 1, request, file.get());
    // A file that shrank while being read would leave bytes of the split unread.
    if (std::ferror(file.get()) || got < size) {
        return read_failed;
    }
    if (std::fclose(file.release()) != 0) {
        return read_cannot_close;
    }
    const std::int32_t count = split_lines(data.get(), size, lines);
    if (count >= 0) {
        buffer = std::move(data);
    }
    return count;
}

const char* describe_read_result(std::int32_t code) {
    switch (code) {
        case read_cannot_open:
            return "the file cannot be opened for reading";
        case read_cannot_seek_end:
            return "seeking to the end of the file failed";
        case read_cannot_tell:
            return "the size of the file cannot be taken";
        case read_cannot_rewind:
            return "seeking back to the start of the file failed";
        case read_no_memory:
            return "there is no memory for a buffer of the file's size";
        case read_failed:
            return "reading the file failed";
        case read_cannot_close:
            return "closing the file failed";
        case read_too_many_lines:
            return "the file holds more than 298 line breaks";
        case 0:
            return "the file holds no line break";
        default:
            return code > 0 ? "the file was read" : "unknown error";
    }
}
