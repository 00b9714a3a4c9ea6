#include "text/output_channel.hpp"

#include <cstdio>

#include "driver/run_settings.hpp"
#include "text/format_expansion.hpp"

void out_line(const char* text) {
    if (!settings.quiet) {
        std::puts(text);
    }
    if (settings.to_file) {
        std::fputs(text, settings.out_file);
        std::fputc('\n', settings.out_file);
    }
}

void out_text(const char* text) {
    if (!settings.quiet) {
        std::fputs(text, stdout);
    }
    if (settings.to_file) {
        std::fputs(text, settings.out_file);
    }
}

void out_char(int ch) {
    if (!settings.quiet) {
        std::putchar(static_cast<unsigned char>(ch));
    }
    if (settings.to_file) {
        std::fputc(static_cast<unsigned char>(ch), settings.out_file);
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
