#include "text/output_channel.hpp"

#include <array>
#include <cerrno>
#include <cstring>

#include "base/message_line.hpp"
#include "text/format_expansion.hpp"

namespace {

// How the writes to one destination have gone.
struct destination_health {
    // errno of the first failed write, 0 while none failed.
    int first_error = 0;
    // The last hand-over (or its flush) failed: each hand-over is flushed while this holds,
    // so that a failure that goes on shows at the next one, and one that succeeds ends it.
    bool failing = false;
    // Failed again while failing, or a prompt on it failed: nothing more is written to it.
    bool given_up = false;
    // Every failed write so far.
    int failures = 0;
};

// One place the run's text goes to.
struct destination {
    // The stream. For the screen, null stands for standard output, looked up at each use,
    // so that whatever stands in for it when the program starts is taken.
    std::FILE* stream = nullptr;
    // What messages call it: the output file's path as it was given; null for the screen.
    // (Nothing but zeros here keeps the record out of the program's file.)
    const char* name = nullptr;
    destination_health health;
};

// A bulk run writes hundreds of megabytes to its output file: a buffer of 64 KiB instead of
// the default 4 KiB saves most of the system calls, which cost more than the rest of the run.
constexpr std::size_t output_file_buffer_size = 64 * 1024;

// Everything the channel is: the gathered text and every destination, with their health.
struct channel_state {
    // A profile is well under a kilobyte; a longer text is written straight through. The
    // block after it takes what the last whole-block copy of out_table_line reaches past
    // the text.
    std::array<char, 16 * 1024 + table_line_reach> gathered{};
    std::size_t used = 0;
    destination screen;
    // The output file; its stream is null while none is open.
    destination file;
    // The screen was turned off (-s with an output file).
    bool quiet = false;
    // The last output file closed, and the errno of its first lost write (0: it lost none);
    // kept for the report at the end of the run.
    const char* closed_file_name = nullptr;
    int closed_file_error = 0;
    // A file that a later -o replaced lost text; it was named at once.
    bool replaced_file_lost = false;
    std::array<char, output_file_buffer_size> file_buffer{};
};
// Starts out all zeros, as reset_output_channel leaves it but for a test's screen.
channel_state channel;

std::FILE* screen_stream() {
    return channel.screen.stream != nullptr ? channel.screen.stream : stdout;
}

// The program has one thread, so glibc's forms that skip the stream's lock are safe.
std::size_t write_to_stream(std::FILE* out, std::string_view bytes) {
#ifdef __GLIBC__
    return fwrite_unlocked(bytes.data(), 1, bytes.size(), out);
#else
    return std::fwrite(bytes.data(), 1, bytes.size(), out);
#endif
}

bool stream_failed(std::FILE* out) {
#ifdef __GLIBC__
    return ferror_unlocked(out) != 0;
#else
    return std::ferror(out) != 0;
#endif
}

// Counts a failed write of `out`: the first one is remembered with its errno (EIO where the
// stream left none, so that the loss is never silent), and one that follows it without a
// success in between gives the destination up. The stream's error flag is cleared, so the
// next failure shows as a new one.
void note_failure(destination_health& health, std::FILE* out, int error) {
    if (health.first_error == 0) {
        health.first_error = error != 0 ? error : EIO;
    }
    if (health.failing) {
        health.given_up = true;
    }
    health.failing = true;
    ++health.failures;
    std::clearerr(out);
}

// Flushes `out` and counts the result.
void flush_destination(destination_health& health, std::FILE* out) {
    errno = 0;
    if (std::fflush(out) != 0 || stream_failed(out)) {
        note_failure(health, out, errno);
    } else {
        health.failing = false;
    }
}

void deliver(destination_health& health, std::FILE* out, std::string_view bytes) {
    if (health.given_up) {
        return;
    }
    errno = 0;
    if (write_to_stream(out, bytes) != bytes.size() || stream_failed(out)) {
        note_failure(health, out, errno);
        return;
    }
    if (health.failing) {
        flush_destination(health, out);
    }
}

void deliver_everywhere(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (!channel.quiet) {
        deliver(channel.screen.health, screen_stream(), bytes);
    }
    if (channel.file.stream != nullptr) {
        deliver(channel.file.health, channel.file.stream, bytes);
    }
}

// The room for gathered text; the rest of the array is the copies' overrun.
constexpr std::size_t gathered_room = sizeof(channel.gathered) - table_line_reach;

void gather(std::string_view bytes) {
    if (bytes.size() > gathered_room - channel.used) {
        hand_over_output();
        if (bytes.size() > gathered_room) {
            deliver_everywhere(bytes);
            return;
        }
    }
    std::memcpy(channel.gathered.data() + channel.used, bytes.data(), bytes.size());
    channel.used += bytes.size();
}

// gather for a piece of an expansion; returns false once a hand-over on its way found no
// destination alive, so that the expansion stops. Only a hand-over can give a destination
// up, so a piece that fits behind the gathered text needs no question.
bool gather_piece(std::string_view piece) {
    const bool hands_over = piece.size() > gathered_room - channel.used;
    gather(piece);
    return !hands_over || output_alive();
}

void gather_byte(char byte) {
    if (channel.used == gathered_room) {
        hand_over_output();
    }
    channel.gathered[channel.used++] = byte;
}

// Closes the output file's stream and leaves the channel without one. Returns the errno of
// its first failed write, or of its closing, or 0 when all that it received was written.
int close_file_stream() {
    destination& file = channel.file;
    errno = 0;
    const bool failed = stream_failed(file.stream);
    const bool closed = std::fclose(file.stream) == 0;
    if ((!closed || failed) && file.health.first_error == 0) {
        file.health.first_error = errno != 0 ? errno : EIO;
    }
    const int error = file.health.first_error;
    file = {};
    return error;
}

void report_loss(const char* name, int error) {
    message_line().name(name).text(": ").text(std::strerror(error));
}

// Makes `stream` the output file, closing the one it replaces, whose losses are named now:
// it takes no part in the rest of the run.
void install_output_file(std::FILE* stream, const char* name) {
    if (channel.file.stream != nullptr) {
        const char* earlier = channel.file.name;
        if (const int error = close_file_stream(); error != 0) {
            report_loss(earlier, error);
            channel.replaced_file_lost = true;
        }
    }
    channel.file = {stream, name, {}};
}

}  // namespace

void out_line(std::string_view text) {
    gather(text);
    gather_byte('\n');
}

void out_table_line(std::string_view text) {
    if (text.size() >= gathered_room - channel.used) {
        out_line(text);
        return;
    }
    char* to = channel.gathered.data() + channel.used;
    // Whole blocks, the last reaching past the text into bytes that the next text, or
    // nothing, overwrites: only `used` bytes are ever handed over. A text shorter than the
    // reach, as nearly all are, is copied in one piece of that size, with no branch on its
    // length.
    constexpr std::size_t block = 32;
    static_assert(table_line_reach % block == 0);
    if (text.size() < table_line_reach) {
        std::memcpy(to, text.data(), table_line_reach);
    } else {
        for (std::size_t done = 0; done < text.size(); done += block) {
            std::memcpy(to + done, text.data() + done, block);
        }
    }
    to[text.size()] = '\n';
    channel.used += text.size() + 1;
}

char* reserve_output(std::size_t size) {
    static_assert(largest_reserve <= gathered_room);
    if (size > gathered_room - channel.used) {
        hand_over_output();
    }
    char* to = channel.gathered.data() + channel.used;
    channel.used += size;
    return to;
}

void out_format(const char* format, const char* argument) {
    expand_format(format, argument, gather_piece);
}

void hand_over_output() {
    const std::string_view bytes(channel.gathered.data(), channel.used);
    channel.used = 0;
    deliver_everywhere(bytes);
}

bool flush_screen() {
    destination_health& health = channel.screen.health;
    const int failures_before = health.failures;
    hand_over_output();
    if (channel.quiet || health.given_up) {
        return false;
    }
    flush_destination(health, screen_stream());
    // Bytes of the prompt were lost if any write of it failed, even one the flush forgave.
    if (health.failures != failures_before) {
        health.given_up = true;
        return false;
    }
    return true;
}

bool output_alive() {
    return (!channel.quiet && !channel.screen.health.given_up) ||
           (channel.file.stream != nullptr && !channel.file.health.given_up);
}

int open_output_file(const char* path) {
    hand_over_output();
    if (channel.file.stream != nullptr && !channel.file.health.given_up) {
        flush_destination(channel.file.health, channel.file.stream);
    }
    std::FILE* stream = std::fopen(path, "w");
    if (stream == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    // The buffer is free: the file it served, if any, is closed before this one writes.
    install_output_file(stream, path);
    std::setvbuf(stream, channel.file_buffer.data(), _IOFBF, channel.file_buffer.size());
    return 0;
}

void attach_output_file(std::FILE* stream, const char* name) {
    hand_over_output();
    install_output_file(stream, name);
}

bool output_file_open() {
    return channel.file.stream != nullptr;
}

bool turn_screen_off() {
    if (channel.file.stream == nullptr) {
        return false;
    }
    channel.quiet = true;
    return true;
}

void close_output_file() {
    hand_over_output();
    if (channel.file.stream == nullptr) {
        return;
    }
    channel.closed_file_name = channel.file.name;
    channel.closed_file_error = close_file_stream();
}

bool report_output_losses() {
    close_output_file();
    destination_health& screen = channel.screen.health;
    if (!screen.given_up) {
        flush_destination(screen, screen_stream());
    }
    if (screen.first_error != 0) {
        report_loss("standard output", screen.first_error);
    }
    if (channel.closed_file_error != 0) {
        report_loss(channel.closed_file_name, channel.closed_file_error);
    }
    return screen.first_error == 0 && channel.closed_file_error == 0 && !channel.replaced_file_lost;
}

void reset_output_channel(std::FILE* screen) {
    if (channel.file.stream != nullptr) {
        std::fclose(channel.file.stream);
    }
    channel = channel_state{};
    channel.screen.stream = screen;
}
