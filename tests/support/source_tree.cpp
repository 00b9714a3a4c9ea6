/*
 * Derives the top of the source tree from the path the compiler gave this source, and resolves the
 * build's string file names against it.
 */
#include "tests/support/source_tree.hpp"

#include <filesystem>

std::string source_path(std::string_view relative) {
    const std::filesystem::path root =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return (root / relative).string();
}

std::vector<std::string> shipped_string_file_paths() {
    // The build's list of names, separated by spaces.
    std::string_view names = KAVLOR_SHIPPED_STRING_FILES;
    std::vector<std::string> paths;
    while (!names.empty()) {
        const std::size_t end = names.find(' ');
        if (end != 0) {
            paths.push_back(source_path(names.substr(0, end)));
        }
        // Without a last space, end + 1 would wrap to 0 and the loop would never end.
        names.remove_prefix(end == std::string_view::npos ? names.size() : end + 1);
    }
    return paths;
}
