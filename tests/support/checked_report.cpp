#include "tests/support/checked_report.hpp"

#include <filesystem>

#include "check/string_file_report.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/temp_dir.hpp"

checked check_path(const std::string& path, bool summary_only) {
    memory_stream out;
    report_request request;
    request.summary_only = summary_only;
    const int status = check_string_file(path.c_str(), out.get(), request);
    return {status, replaced(out.text(), path, "x.str")};
}

checked check_contents(std::string_view contents, bool summary_only) {
    temp_dir dir;
    dir.write("x.str", contents);
    const working_folder inside(dir.path());
    return check_path("x.str", summary_only);
}

working_folder::working_folder(const std::string& folder)
    : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

working_folder::~working_folder() {
    std::filesystem::current_path(before_);
}

std::string repeat(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}
