#include "driver/diagnostics.hpp"

#include <cstdio>
#include <cstring>

#include "base/printable_name.hpp"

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
