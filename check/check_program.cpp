#include "check/check_program.hpp"

#include "base/build_info.hpp"
#include "base/printable_name.hpp"
#include "text/string_table.hpp"

namespace {

void write_usage(std::FILE* stream) {
    std::fwrite(check_usage.data(), 1, check_usage.size(), stream);
}

}  // namespace

int run_check_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
    const char* path = string_file_name;
    int operands = 0;
    bool help = false;
    bool version = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && (arg == "-h" || arg == "--help")) {
            help = true;
        } else if (!options_ended && arg == "--version") {
            version = true;
        } else if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg.starts_with('-')) {
            std::fprintf(err, "kavlor-check: unknown option %s\n", printable_name(arg).c_str());
            write_usage(err);
            return check_usage_error;
        } else if (++operands > 1) {
            std::fputs("kavlor-check: more than one file given\n", err);
            write_usage(err);
            return check_usage_error;
        } else {
            path = argv[i];
        }
    }
    int status = check_passed;
    if (help) {
        write_usage(out);
    } else if (version) {
        std::fprintf(out, "kavlor-check %s\n", kavlor_version);
    } else {
        status = check_string_file(path, out);
    }
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fputs("kavlor-check: cannot write output\n", err);
        status = check_failed;
    }
    return status;
}
