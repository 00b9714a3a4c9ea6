// A temporary folder for one test, removed with everything in it when the test ends, even
// when an assertion failed.
#pragma once

#include <string>
#include <string_view>

class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string file(std::string_view name) const;
    // Writes `contents` to `name` inside the folder and returns its path.
    std::string write(std::string_view name, std::string_view contents) const;

private:
    std::string path_;
};

// The whole contents of a file, or "<missing>" when it cannot be read.
std::string read_file(const std::string& path);
