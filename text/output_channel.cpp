#include "text/output_channel.hpp"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/descriptor_write.hpp"
#include "base/message_line.hpp"
#include "text/format_expansion.hpp"

namespace {

// One place the run's text goes to.
struct destination {
    int fd = 0;
    // What messages call it: the output file's path as it was given; null for the screen.
    const char* name = nullptr;
    // errno of the first failed write (or closing), 0 while none failed.
    int first_error = 0;
    // The last write failed: one more failure before a success gives the destination up.
    bool last_failed = false;
    // Nothing more is written to it.
    bool given_up = false;
};

// A bulk run writes hundreds of megabytes to its output file: a buffer this size keeps the
// system calls, which cost more than the rest of the run, to one per hundred profiles or so.
constexpr std::size_t gathered_room = output_buffer_size;

// Everything the channel is: the gathered text and every destination, with their health.
// All zeros until start_output_channel, so that the record takes no room in the program file.
struct channel_state {
    // The block after the room takes what the last whole-block copy of out_table_line
    // reaches past the text.
    std::array<char, gathered_room + table_line_reach> gathered{};
    std::size_t used = 0;
    destination screen;
    destination file;
    bool file_open = false;
    // The screen was turned off (-s with an output file).
    bool quiet = false;
    // A person watches the screen: each profile goes out as it is complete.
    bool screen_is_terminal = false;
    // Bytes the expansion under way has taken.
    std::uint64_t expanded = 0;
    // The last output file closed, and the errno of its first lost write (0: it lost none);
    // kept for the report at the end of the run.
    const char* closed_file_name = nullptr;
    int closed_file_error = 0;
    // A file that a later -o replaced lost text; it was named at once.
    bool replaced_file_lost = false;
    // While an output file is open a broken pipe is a write's error, not the end of the run;
    // what the signal did before is put back when the channel starts again.
    bool broken_pipe_ignored = false;
    struct sigaction broken_pipe_before {};
};
channel_state channel;

// Writes `bytes` to `to` unless it was given up, and counts the outcome: the first failure
// is remembered with its errno, and one that follows another without a success in between
// gives the destination up.
void deliver(destination& to, std::string_view bytes) {
    if (to.given_up) {
        return;
    }
    const int error = write_fully(to.fd, bytes);
    if (error == 0) {
        to.last_failed = false;
        return;
    }
    if (to.first_error == 0) {
        to.first_error = error;
    }
    to.given_up = to.last_failed;
    to.last_failed = true;
}

void deliver_everywhere(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (!channel.quiet) {
        deliver(channel.screen, bytes);
    }
    if (channel.file_open) {
        deliver(channel.file, bytes);
    }
}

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
    channel.expanded += piece.size();
    return !hands_over || output_alive();
}

void gather_byte(char byte) {
    if (channel.used == gathered_room) {
        hand_over_output();
    }
    channel.gathered[channel.used++] = byte;
}

// Closes the output file's descriptor and leaves the channel without one. Returns the errno
// of its first failed write, or of its closing, or 0 when all that it received was written.
int close_file() {
    destination& file = channel.file;
    if (close(file.fd) != 0 && file.first_error == 0) {
        file.first_error = errno != 0 ? errno : EIO;
    }
    const int error = file.first_error;
    file = {};
    channel.file_open = false;
    return error;
}

void report_loss(const char* name, int error) {
    message_line().name(name).text(": ").text(std::strerror(error));
}

void ignore_broken_pipes() {
    if (channel.broken_pipe_ignored) {
        return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    channel.broken_pipe_ignored = sigaction(SIGPIPE, &ignore, &channel.broken_pipe_before) == 0;
}

// Makes `fd` the output file, closing the one it replaces, whose losses are named now: it
// takes no part in the rest of the run.
void install_output_file(int fd, const char* name) {
    if (channel.file_open) {
        const char* earlier = channel.file.name;
        if (const int error = close_file(); error != 0) {
            report_loss(earlier, error);
            channel.replaced_file_lost = true;
        }
    }
    channel.file = {.fd = fd, .name = name};
    channel.file_open = true;
    ignore_broken_pipes();
}

}  // namespace

void start_output_channel(int screen) {
    if (channel.file_open) {
        close(channel.file.fd);
    }
    if (channel.broken_pipe_ignored) {
        sigaction(SIGPIPE, &channel.broken_pipe_before, nullptr);
    }
    channel.used = 0;
    channel.screen = {.fd = screen};
    channel.file = {};
    channel.file_open = false;
    channel.quiet = false;
    channel.screen_is_terminal = isatty(screen) == 1;
    channel.expanded = 0;
    channel.closed_file_name = nullptr;
    channel.closed_file_error = 0;
    channel.replaced_file_lost = false;
    channel.broken_pipe_ignored = false;
}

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

std::uint64_t out_format(const char* format, const char* argument) {
    channel.expanded = 0;
    expand_format(format, argument, gather_piece);
    return channel.expanded;
}

void end_of_profile() {
    if (channel.screen_is_terminal && !channel.quiet) {
        hand_over_output();
    }
}

void hand_over_output() {
    const std::string_view bytes(channel.gathered.data(), channel.used);
    channel.used = 0;
    deliver_everywhere(bytes);
}

bool hand_over_before_reading() {
    hand_over_output();
    destination& screen = channel.screen;
    if (channel.quiet || screen.given_up) {
        return false;
    }
    if (screen.last_failed) {
        screen.given_up = true;
        return false;
    }
    return true;
}

void out_straight_to_screen(std::string_view bytes) {
    hand_over_output();
    if (!channel.quiet) {
        deliver(channel.screen, bytes);
    }
}

bool output_alive() {
    return (!channel.quiet && !channel.screen.given_up) ||
           (channel.file_open && !channel.file.given_up);
}

int open_output_file(const char* path) {
    hand_over_output();
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        return errno != 0 ? errno : EIO;
    }
    install_output_file(fd, path);
    return 0;
}

void attach_output_file(int fd, const char* name) {
    hand_over_output();
    install_output_file(fd, name);
}

bool output_file_open() {
    return channel.file_open;
}

bool turn_screen_off() {
    if (!channel.file_open) {
        return false;
    }
    channel.quiet = true;
    return true;
}

void close_output_file() {
    hand_over_output();
    if (!channel.file_open) {
        return;
    }
    channel.closed_file_name = channel.file.name;
    channel.closed_file_error = close_file();
}

bool report_output_losses() {
    close_output_file();
    const int screen_error = channel.screen.first_error;
    if (screen_error != 0) {
        report_loss("standard output", screen_error);
    }
    if (channel.closed_file_error != 0) {
        report_loss(channel.closed_file_name, channel.closed_file_error);
    }
    return screen_error == 0 && channel.closed_file_error == 0 && !channel.replaced_file_lost;
}
