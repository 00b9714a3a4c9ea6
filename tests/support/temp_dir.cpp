/*
 * Ties a uniquely named folder to an object's lifetime: created by the constructor, filled through
 * write, deleted by the destructor.
 */
#include "tests/support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

temp_dir::temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavlor-test-XXXXXX").string();
    // mkdtemp replaces the X's in place; on failure path_ stays empty, which keeps the destructor
    // from removing anything.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

temp_dir::~temp_dir() {
    std::error_code ignored;
    if (!path_.empty()) {
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string temp_dir::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string temp_dir::write(std::string_view name, std::string_view contents) const {
    const std::string target = file(name);
    std::ofstream out(target, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return target;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream contents;
    // An empty file sets failbit on contents, yet str() still gives an empty string.
    contents << in.rdbuf();
    return contents.str();
}
