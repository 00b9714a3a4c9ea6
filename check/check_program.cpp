/*
 * Turns a command line into an exit status. The arguments are read in full into a check_command
 * first, so a usage error ends the run before anything reaches `out`. Then help, the version or a
 * check is carried out, with a reference loaded before the file it is compared with. Last, `out`
 * is flushed and tested, so that a success cannot stand when the report was lost.
 */
#include "check/check_program.hpp"

#include "base/build_info.hpp"
#include "base/message_line.hpp"
#include "check/out_of_memory.hpp"
#include "check/reference_comparison.hpp"
#include "text/string_table.hpp"

namespace {

// A short write is not reported here: it sets the stream's error flag, which run_check_program
// tests for `out` at the end.
void write_text(std::string_view text, std::FILE* stream) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Returns the status so that a caller can report and leave in one statement.
int usage_error(std::string_view message, std::string_view argument = {}) {
    message_line(check_program_name).text(message).name(argument);
    write_text(check_usage, stderr);
    return check_usage_error;
}

constexpr std::string_view reference_option = "--reference";

// What the command line asks for.
struct check_command {
    const char* path = string_file_name;
    // Tells a FILE that was named from the default, even when the name given is the default one.
    bool path_given = false;
    const char* reference_path = nullptr;
    bool summary_only = false;
    bool help = false;
    bool version = false;
};

// Reads the arguments into `command`; returns 0, or check_usage_error after its message.
int read_arguments(int argc, char** argv, check_command& command) {
    int operands = 0;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && (arg == "-h" || arg == "--help")) {
            // Only noted here, so the arguments after it are still read: --help -x is a usage
            // error.
            command.help = true;
        } else if (!options_ended && arg == "--version") {
            command.version = true;
        } else if (!options_ended && arg == "--summary") {
            command.summary_only = true;
        } else if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg == reference_option) {
            if (i + 1 >= argc) {
                return usage_error("option --reference needs a file");
            }
            // Takes the next argument whatever it looks like: --reference --summary names a file
            // called --summary.
            command.reference_path = argv[++i];
        } else if (!options_ended && arg.starts_with(reference_option) &&
                   arg[reference_option.size()] == '=') {
            // The bare option was matched above, so `arg` is longer than it and the index of '='
            // is in range. For --reference=ref.str the option's 11 bytes and the '=' are skipped,
            // leaving ref.str, still NUL-terminated inside argv.
            command.reference_path = argv[i] + reference_option.size() + 1;
        } else if (!options_ended && arg.starts_with('-')) {
            return usage_error("unknown option ", arg);
        } else if (++operands > 1) {
            return usage_error("more than one file given");
        } else {
            command.path = argv[i];
            command.path_given = true;
        }
    }
    if (*command.path == '\0') {
        return usage_error("the file name is empty");
    }
    // Tested after the loop because the last --reference decides: an empty one followed by
    // --reference=ref.str passes.
    if (command.reference_path != nullptr && *command.reference_path == '\0') {
        return usage_error("option --reference needs a file");
    }
    return 0;
}

int carry_out(const check_command& command, std::FILE* out) {
    // Comes before the version, so help wins in whichever order the two were given.
    if (command.help) {
        write_text(check_usage, out);
        write_text(check_help(), out);
        return check_passed;
    }
    if (command.version) {
        std::fprintf(out, "%.*s %s\n", static_cast<int>(check_program_name.size()),
                     check_program_name.data(), kavlor_version);
        return check_passed;
    }
    report_request request;
    request.summary_only = command.summary_only;
    request.default_file = !command.path_given;
    if (command.reference_path == nullptr) {
        name_file_being_checked(command.path, check_failed);
        return check_string_file(command.path, out, request);
    }
    reference_file reference;
    read_outcome outcome;
    // Each load is preceded by the name of its file and the status that goes with it:
    // check_usage_error for the reference, check_failed for the file checked.
    name_file_being_checked(command.reference_path, check_usage_error);
    if (!take_reference(command.reference_path, reference, outcome)) {
        reason_words words;
        message_line(check_program_name)
            .name(command.reference_path)
            .text(": does not load as the reference (error code ")
            .number(outcome.code)
            .text("): ")
            .text(describe_read_failure(outcome, words));
        return check_usage_error;
    }
    // `request` only points at `reference`, which lives until this function returns and so
    // outlasts the check.
    request.reference = &reference;
    name_file_being_checked(command.path, check_failed);
    return check_string_file(command.path, out, request);
}

}  // namespace

std::string check_help() {
    return std::string(
               "Checks a kavlor string file with kavlor's own reader: whether it loads and how\n"
               "many lines it has room for, the keys kavlor looks up that have no entry, slips\n"
               "in keys and lines (a space, a missing colon, two letters swapped, a byte-order\n"
               "mark, a NUL byte, bytes that are not UTF-8), the score line, and texts wider\n"
               "than 76 columns. The summary lines come first, then the findings, those about\n"
               "a line in file order as FILE:LINE: message, which editors jump to. Without\n"
               "FILE it checks ") +
           string_file_name +
           " in the working directory, the file kavlor reads.\n"
           "--reference=REF also compares FILE with REF, the file it translates: keys either\n"
           "lacks, texts still as in REF, rating keys with another number of entries, and\n"
           "how far the translation has come.\n"
           "--summary prints the summary lines alone, as when checking that progress.\n"
           "Exit status: 0 FILE loads and has every key kavlor looks up; 1 it does not load,\n"
           "lacks a key, or the report could not be written; 2 a usage error, or a REF that\n"
           "does not load. See man kavlor-check.\n";
}

int run_check_program(int argc, char** argv, std::FILE* out) {
    check_command command;
    if (const int error = read_arguments(argc, argv, command); error != 0) {
        return error;
    }
    int status = carry_out(command, out);
    // fflush brings out what is still buffered; ferror also catches a write that failed earlier,
    // while the report was being made.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        message_line(check_program_name).text("cannot write output");
        status = check_failed;
    }
    return status;
}
