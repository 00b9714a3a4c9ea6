#include "text/output_channel.hpp"

#include <cstdio>

#include "base/run_settings.hpp"
#include "text/format_expansion.hpp"
#include "text/stream_writes.hpp"

void out_line(std::string_view text) {
    if (!settings.quiet) {
        write_bytes(stdout, text);
        write_byte(stdout, '\n');
    }
    if (settings.to_file) {
        std::FILE* out = settings.out_file;
        write_bytes(out, text);
        write_byte(out, '\n');
    }
}

void out_text(std::string_view text) {
    if (!settings.quiet) {
        write_bytes(stdout, text);
    }
    if (settings.to_file) {
        write_bytes(settings.out_file, text);
    }
}

void out_format(const char* format, const char* argument) {
    if (!settings.quiet) {
        write_format(stdout, format, argument);
    }
    if (settings.to_file) {
        write_format(settings.out_file, format, argument);
    }
}
