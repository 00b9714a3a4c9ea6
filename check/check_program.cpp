/*
 * Turns a command line into one action and an exit status. The arguments are read to the end
 * first, and a fault in them ends the run through usage_error before anything is checked. Then
 * help, version or the check of one string file runs, in that order of precedence, and a final
 * flush decides whether the status stands.
 */
#include "check/check_program.hpp"

#include "base/build_info.hpp"
#include "base/printable_name.hpp"
#include "check/reference_comparison.hpp"
#include "text/string_table.hpp"

namespace {

void write_text(std::string_view text, std::FILE* stream) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

int usage_error(std::FILE* err, std::string_view message, std::string_view argument = {}) {
    // A view need not end in NUL, so its length goes along as the int that %.*s expects.
    std::fprintf(err, "kavlor-check: %.*s%s\n", static_cast<int>(message.size()), message.data(),
                 printable_name(argument).c_str());
    write_text(check_usage, err);
    return check_usage_error;
}

constexpr std::string_view reference_option = "--reference";

}  // namespace

int run_check_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
    const char* path = string_file_name;
    const char* reference_path = nullptr;
    int operands = 0;
    bool help = false;
    bool version = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && (arg == "-h" || arg == "--help")) {
            // Noted and not acted on yet, so an unknown option later on the line still gives a
            // usage error.
            help = true;
        } else if (!options_ended && arg == "--version") {
            version = true;
        } else if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg == reference_option) {
            if (i + 1 >= argc) {
                return usage_error(err, "option --reference needs a file");
            }
            // The next argument is taken whatever it looks like: "--reference --help" names a file
            // called --help. When the option is repeated, the last one counts.
            reference_path = argv[++i];
        } else if (!options_ended && arg.starts_with(reference_option) &&
                   arg[reference_option.size()] == '=') {
            // The bare option was handled above, so arg is longer than its 11 characters here and
            // the index in the condition is in range. "--reference=a.str" leaves "a.str".
            reference_path = argv[i] + reference_option.size() + 1;
        } else if (!options_ended && arg.starts_with('-')) {
            return usage_error(err, "unknown option ", arg);
        } else if (++operands > 1) {
            return usage_error(err, "more than one file given");
        } else {
            path = argv[i];
        }
    }
    // Catches "--reference=" as well as an empty next argument, even when help was asked for.
    if (reference_path != nullptr && *reference_path == '\0') {
        return usage_error(err, "option --reference needs a file");
    }
    int status = check_passed;
    if (help) {
        write_text(check_usage, out);
        write_text(check_help, out);
    } else if (version) {
        std::fprintf(out, "kavlor-check %s\n", kavlor_version);
    } else if (reference_path != nullptr) {
        reference_file reference;
        read_outcome outcome;
        // The reference has to load before the check starts; a failure returns the usage status,
        // not that of a failed check.
        if (!take_reference(reference_path, reference, outcome)) {
            reason_words words;
            std::fprintf(err,
                         "kavlor-check: %s: does not load as the reference (error code %d): %s\n",
                         reference.name.c_str(), static_cast<int>(outcome.code),
                         describe_read_failure(outcome, words));
            return check_usage_error;
        }
        status = check_string_file(path, out, &reference);
    } else {
        status = check_string_file(path, out);
    }
    // Buffered output may fail as late as the flush, and ferror still remembers an earlier
    // failure. Either one replaces even a passed status, since the reader may not have received
    // the whole report.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fputs("kavlor-check: cannot write output\n", err);
        status = check_failed;
    }
    return status;
}
