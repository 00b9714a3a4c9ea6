// Test support: kavlor-check's report of a file, with the file's path shown as "x.str" so
// that rows can hold whole lines of it.
#pragma once

#include <string>
#include <string_view>

struct checked {
    int status;
    std::string report;
};

// Checks the file at `path`; the report names it "x.str" wherever it names the path.
checked check_path(const std::string& path);

// Checks a file of these bytes, made in a temporary folder.
checked check_contents(std::string_view contents);

// `text` `times` times over.
std::string repeat(std::string_view text, int times);
