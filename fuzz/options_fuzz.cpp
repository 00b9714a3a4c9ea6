// Arbitrary argument vectors for the option step, followed by one profile: no value a user
// can type may crash the run or break the rules the output channel relies on. Every -o
// path is bent into a temporary folder, so the fuzzer never writes anywhere else.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_settings.hpp"
#include "driver/command_line.hpp"
#include "driver/options.hpp"
#include "profile/dice.hpp"
#include "profile/profile_report.hpp"
#include "profile/profile_state.hpp"
#include "profile/rating_keys.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

// Arguments after the program's name, at most; the rest of the input is dropped.
constexpr std::size_t max_arguments = 16;
// Bytes of an -o value that make up its file name, at most.
constexpr std::size_t max_name_length = 12;

// Every key the option step and the report look up, a help topic or two, and a score
// format; some keys are left out on purpose so that the fallback shows too.
constexpr std::string_view fixed_strings =
    ":zz0:title\n"
    ":zz1:again?\n"
    ":zz3:missing\n"
    ":zz4:cannot open\n"
    ":zz5:press a key\n"
    ":hp:help\n"
    ":hpx:more help\n"
    ":h:single\n"
    ":dr:topic dr\n"
    ":dr7:drive seven\n"
    ":cd51:cd fifty-one\n"
    ":spf:score %s of %-6.2s|%%\n";

struct fuzz_process {
    std::filesystem::path folder;
    std::filesystem::path output_folder;  // where every -o value points
};

fuzz_process process;

void remove_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(process.folder, ignored);
}

void empty_output_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(process.output_folder, ignored);
    std::filesystem::create_directory(process.output_folder, ignored);
}

// A file name made of the value's bytes, one letter or digit for each.
std::string safe_name(std::string_view value) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "o";
    for (std::size_t i = 0; i < value.size() && i < max_name_length; ++i) {
        name += letters[static_cast<unsigned char>(value[i]) % (sizeof letters - 1)];
    }
    return name;
}

// The value of an -o inside the output folder. An empty value stays empty, and a few
// values name the folder itself or a file in a missing folder, so that opening fails.
std::string output_path(std::string_view value) {
    if (value.empty()) {
        return {};
    }
    const std::string name = safe_name(value);
    switch (static_cast<unsigned char>(value[0]) % 8) {
        case 0:
            return process.output_folder.string();
        case 1:
            return (process.output_folder / "missing" / name).string();
        default:
            return (process.output_folder / name).string();
    }
}

// Splits the input at its NUL bytes; each piece is one argument. Tells whether any is an -o.
std::vector<std::string> arguments_of(std::string_view input, bool& opens_files) {
    opens_files = false;
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (arguments.size() < max_arguments) {
        const std::size_t end = input.find('\0', start);
        std::string argument(
            input.substr(start, end == std::string_view::npos ? end : end - start));
        if (argument.size() >= 2 && argument[0] == '-' && argument[1] == 'o') {
            argument = "-o" + output_path(std::string_view(argument).substr(2));
            opens_files = true;
        }
        arguments.push_back(std::move(argument));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return arguments;
}

// The rule every later write depends on: some destination takes the text.
void check_settings() {
    if (!output_alive()) {
        __builtin_trap();
    }
}

// What reading each argument gives: a request for each argument that is a known option, and
// for no other, with the values of -o and -u exactly what follows the letter.
void check_requests(const std::vector<char*>& argv) {
    for (std::size_t i = 1; i + 1 < argv.size(); ++i) {
        const char* arg = argv[i];
        option_request request;
        const bool read = read_option(arg, request);
        const bool known = arg[0] == '-' && arg[1] != '\0' &&
                           option_letters.find(arg[1]) != std::string_view::npos;
        if (read != known) {
            __builtin_trap();  // a known option passed over, or another taken for one
        }
        if (!read) {
            continue;
        }
        const bool has_value =
            request.kind == option_kind::output_file || request.kind == option_kind::upp;
        if (static_cast<char>(request.kind) != arg[1] || has_value != (request.value != nullptr) ||
            (has_value && request.value != arg + 2) || request.topic[2] != '\0') {
            __builtin_trap();
        }
    }
}

// Puts everything the option step and the profile touch back to how a run starts.
void reset_run(bool opened_files) {
    start_output_channel();
    settings = run_settings{};
    current_profile = profile_state{};
    std::clearerr(stdin);
    if (opened_files) {
        empty_output_folder();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The waits for a key return at once, and the screen's bytes go nowhere.
    if (std::freopen("/dev/null", "r", stdin) == nullptr ||
        std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? "/tmp" : temp) / "kavlor-fuzz-options-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    process.folder = pattern;
    process.output_folder = process.folder / "out";
    std::atexit(remove_folder);

    const std::string string_file = (process.folder / string_file_name).string();
    std::FILE* file = std::fopen(string_file.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    const bool written =
        std::fwrite(fixed_strings.data(), 1, fixed_strings.size(), file) == fixed_strings.size();
    if (std::fclose(file) != 0 || !written ||
        load_string_table(string_file.c_str(), known_keys) != 1) {
        std::abort();
    }
    empty_output_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool opens_files = false;
    std::vector<std::string> arguments =
        arguments_of(std::string_view(reinterpret_cast<const char*>(data), size), opens_files);
    std::string program_name = "kavlor";
    std::vector<char*> argv;
    argv.push_back(program_name.data());
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    check_requests(argv);

    // The same dice for the same input, so that a finding repeats.
    seed_dice(1);
    const options_outcome outcome =
        carry_out_options(static_cast<int>(argv.size() - 1), argv.data());
    check_settings();
    if (!outcome.help_shown) {
        profile_step();
    }
    reset_run(opens_files);
    return 0;
}
