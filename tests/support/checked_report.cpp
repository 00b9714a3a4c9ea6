/*
 * Runs the checker into a memory stream and returns its status with the text, the path replaced so
 * that expected lines do not depend on where the temporary folder lies.
 */
#include "tests/support/checked_report.hpp"

#include "check/string_file_report.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/temp_dir.hpp"

checked check_path(const std::string& path) {
    memory_stream out;
    const int status = check_string_file(path.c_str(), out.get());
    return {status, replaced(out.text(), path, "x.str")};
}

checked check_contents(std::string_view contents) {
    temp_dir dir;
    return check_path(dir.write("x.str", contents));
}

std::string repeat(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}
