#include "driver/diagnostics.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/printable_name.hpp"
#include "text/missing_keys.hpp"
#include "text/string_table.hpp"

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
                         printable_name(path).c_str());
            break;
        case output_refusal::open_failed:
            std::fprintf(stderr, "kavlor: %s: %s\n", printable_name(path).c_str(),
                         std::strerror(error));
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

void report_missing_keys() {
    // Eight keys keep the line short enough to read; kavlor-check names every one.
    constexpr std::size_t named = 8;
    const auto& keys = missing_keys.keys;
    if (keys.empty()) {
        return;
    }
    std::string list;
    for (std::size_t i = 0; i < keys.size() && i < named; ++i) {
        list += (i == 0 ? "" : ", ") + printable_name(keys[i]);
    }
    if (keys.size() > named) {
        list += " and " + std::to_string(keys.size() - named) + " more";
    }
    std::fprintf(stderr, "kavlor: %s has no entry for %s; kavlor-check %s says more\n",
                 string_file_name, list.c_str(), string_file_name);
}
