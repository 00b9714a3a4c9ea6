#include "driver/diagnostics.hpp"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/build_info.hpp"
#include "base/printable_name.hpp"

void report_load_failure(const char* path, const file_facts& facts) {
    // People run kavlor from somewhere else than they think; the full path shows where.
    std::array<char, PATH_MAX> folder{};
    const bool relative = path[0] != '/' && getcwd(folder.data(), folder.size()) != nullptr;
    reason_words words;
    std::fprintf(stderr, "kavlor: %s%s%s: %s; the shipped string file is installed as %s\n",
                 relative ? folder.data() : "", relative && folder[1] != '\0' ? "/" : "", path,
                 describe_read_failure(facts, words), installed_string_file);
    if (isatty(STDIN_FILENO) == 1) {
        std::fputs("kavlor: press Enter to end\n", stderr);
    }
}

void report_output_failure(const char* path, output_refusal why, int error) {
    switch (why) {
        case output_refusal::no_name:
            std::fputs("kavlor: -o: the file name goes in the same argument, as in -oFILE\n",
                       stderr);
            break;
        case output_refusal::string_file:
            std::fprintf(stderr,
                         "kavlor: %s: refused as the output file, so the texts of the string "
                         "file are not lost\n",
                         path);
            break;
        case output_refusal::open_failed:
            std::fprintf(stderr, "kavlor: %s: %s\n", path, std::strerror(error));
            break;
    }
}

void report_write_failure(const char* name, int error) {
    std::fprintf(stderr, "kavlor: %s: %s\n", printable_name(name).c_str(), std::strerror(error));
}

void report_unguarded_descriptor(int fd, int error) {
    static constexpr const char* names[] = {"standard input", "standard output", "standard error"};
    std::fprintf(stderr, "kavlor: %s is closed and nothing can stand in for it: %s\n", names[fd],
                 std::strerror(error));
}
