// Test support: kavlor-check's report of a file, with the file's path shown as "x.str" so
// that rows can hold whole lines of it.
#pragma once

#include <string>
#include <string_view>

struct checked {
    int status;
    std::string report;
};

// Checks the file at `path`; the report names it "x.str" wherever it names the path. With
// `summary_only`, as --summary asks.
checked check_path(const std::string& path, bool summary_only = false);

// Checks a file of these bytes, made as x.str in a temporary folder and checked from there,
// so that lists wrap where they would for that name.
checked check_contents(std::string_view contents, bool summary_only = false);

// While alive, the working directory is `folder`; the one before comes back at the end.
class working_folder {
public:
    explicit working_folder(const std::string& folder);
    ~working_folder();
    working_folder(const working_folder&) = delete;
    working_folder& operator=(const working_folder&) = delete;

private:
    std::string before_;
};

// `text` `times` times over.
std::string repeat(std::string_view text, int times);
