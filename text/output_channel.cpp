#include "text/output_channel.hpp"

#include <cstdio>

#include "driver/run_settings.hpp"
#include "text/format_expansion.hpp"

namespace {

// The output file is ours, and a bulk run writes hundreds of megabytes to it: with a buffer of
// 64 KiB instead of the default 4 KiB it takes a sixteenth of the system calls, which cost
// more than everything else the run does. The buffer goes to each file the channel meets,
// at its first write, before the stream has buffered anything. The file it served before has
// been closed by then: the option step closes an old output file before it hands over a new
// one. A stream without a descriptor is memory and keeps the buffer it manages itself.
constexpr std::size_t file_buffer_size = 64 * 1024;
char file_buffer[file_buffer_size];
std::FILE* buffered_file = nullptr;

std::FILE* output_file() {
    std::FILE* out = settings.out_file;
    if (out != buffered_file) {
        buffered_file = out;
        if (fileno(out) >= 0) {
            std::setvbuf(out, file_buffer, _IOFBF, file_buffer_size);
        }
    }
    return out;
}

}  // namespace

void out_line(std::string_view text) {
    if (!settings.quiet) {
        write_bytes(stdout, text);
        write_byte(stdout, '\n');
    }
    if (settings.to_file) {
        std::FILE* out = output_file();
        write_bytes(out, text);
        write_byte(out, '\n');
    }
}

void out_text(std::string_view text) {
    if (!settings.quiet) {
        write_bytes(stdout, text);
    }
    if (settings.to_file) {
        write_bytes(output_file(), text);
    }
}

void out_char(int ch) {
    const int byte = static_cast<unsigned char>(ch);
    if (!settings.quiet) {
        write_byte(stdout, byte);
    }
    if (settings.to_file) {
        write_byte(output_file(), byte);
    }
}

void out_format(const char* format, const char* argument) {
    if (!settings.quiet) {
        write_format(stdout, format, argument);
    }
    if (settings.to_file) {
        write_format(output_file(), format, argument);
    }
}
