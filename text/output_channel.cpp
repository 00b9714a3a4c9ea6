#include "text/output_channel.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/run_settings.hpp"
#include "text/format_expansion.hpp"

namespace {

// How the writes to one destination have gone.
struct destination_health {
    // errno of the first failed write, 0 while none failed.
    int first_error = 0;
    // A write failed and none has succeeded since: each hand-over is flushed, so that a
    // failure that goes on shows at the next one.
    bool failing = false;
    // Failed again while failing: nothing more is written to it.
    bool given_up = false;
};

// The channel's own record: the gathered text and how each destination has fared.
struct channel_state {
    // A profile is well under a kilobyte; a longer text is written straight through. The
    // block after it takes what the last whole-block copy of out_table_line reaches past
    // the text.
    std::array<char, 16 * 1024 + table_line_reach> gathered{};
    std::size_t used = 0;
    destination_health screen;
    destination_health file;
};
channel_state channel;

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

// Counts a failed write of `out`: the first one is remembered with its errno, and one that
// follows it without a success in between gives the destination up. The stream's error flag
// is cleared, so the next failure shows as a new one.
void note_failure(destination_health& health, std::FILE* out, int error) {
    if (health.first_error == 0) {
        health.first_error = error != 0 ? error : EIO;
    }
    if (health.failing) {
        health.given_up = true;
    }
    health.failing = true;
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
    if (!settings.quiet) {
        deliver(channel.screen, stdout, bytes);
    }
    if (settings.to_file) {
        deliver(channel.file, settings.out_file, bytes);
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

void gather_byte(char byte) {
    if (channel.used == gathered_room) {
        hand_over_output();
    }
    channel.gathered[channel.used++] = byte;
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

void out_text(std::string_view text) {
    gather(text);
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
    expand_format(format, argument, out_text);
}

void hand_over_output() {
    const std::string_view bytes(channel.gathered.data(), channel.used);
    channel.used = 0;
    deliver_everywhere(bytes);
}

void show_output_now() {
    hand_over_output();
    if (!settings.quiet && !channel.screen.given_up) {
        flush_destination(channel.screen, stdout);
    }
}

bool output_alive() {
    return (!settings.quiet && !channel.screen.given_up) ||
           (settings.to_file && !channel.file.given_up);
}

void flush_output_file() {
    hand_over_output();
    if (settings.to_file && !channel.file.given_up) {
        flush_destination(channel.file, settings.out_file);
    }
}

int close_output_file() {
    hand_over_output();
    if (!settings.to_file) {
        return 0;
    }
    errno = 0;
    const bool failed = stream_failed(settings.out_file);
    const bool closed = std::fclose(settings.out_file) == 0;
    if ((!closed || failed) && channel.file.first_error == 0) {
        channel.file.first_error = errno != 0 ? errno : EIO;
    }
    const int error = channel.file.first_error;
    channel.file = {};
    settings.out_file = nullptr;
    settings.out_path = nullptr;
    settings.to_file = false;
    return error;
}

int finish_screen() {
    hand_over_output();
    if (!channel.screen.given_up) {
        flush_destination(channel.screen, stdout);
    }
    return channel.screen.first_error;
}
