#include "driver/shipped_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>

#include "base/build_info.hpp"

namespace {

bool is_regular_file(const std::string& path) {
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// The folder that holds `path`: everything before its last '/', "/" for a file in the root,
// and empty for a path without one.
std::string_view folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// `folder` followed by the relative path `steps`, each ".." taking off one name.
std::string joined(std::string_view folder, std::string_view steps) {
    std::string path(folder);
    while (!steps.empty()) {
        const std::size_t slash = steps.find('/');
        const std::string_view step = steps.substr(0, slash);
        steps = slash == std::string_view::npos ? std::string_view{} : steps.substr(slash + 1);
        if (step.empty() || step == ".") {
            continue;
        }
        if (step == "..") {
            const std::size_t last = path.rfind('/');
            path.resize(last == std::string::npos || last == 0 ? 1 : last);
            continue;
        }
        if (!path.ends_with('/')) {
            path += '/';
        }
        path += step;
    }
    return path;
}

// This process's program file, or the empty string where /proc does not say.
std::string running_program() {
    std::array<char, PATH_MAX> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path[0] != '/') {
        return {};
    }
    return std::string(path.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string find_shipped_file(std::string_view program, std::string_view from_program,
                              std::string_view configured, std::string_view name) {
    if (!program.empty()) {
        const std::string folder = from_program.starts_with('/')
                                       ? std::string(from_program)
                                       : joined(folder_of(program), from_program);
        std::string path = joined(folder, name);
        if (is_regular_file(path)) {
            return path;
        }
    }
    if (!configured.empty()) {
        std::string path = joined(configured, name);
        if (is_regular_file(path)) {
            return path;
        }
    }
    return {};
}

std::string shipped_file_path(std::string_view name) {
    return find_shipped_file(running_program(), shipped_folder_from_program,
                             folder_of(installed_string_file), name);
}
