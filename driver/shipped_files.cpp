#include "driver/shipped_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/build_info.hpp"

namespace {

bool is_regular_file(const found_path& path) {
    struct stat facts {};
    return path.size > 0 && stat(path.bytes.data(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// The folder that holds `path`: everything before its last '/', "/" for a file in the root,
// and empty for a path without one.
std::string_view folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return std::string_view(path.data(), slash == 0 ? 1 : slash);
}

// Appends `text` to `path`; false, with the path emptied, when it would not fit.
bool append(found_path& path, std::string_view text) {
    if (text.size() >= path.bytes.size() - path.size) {
        path.size = 0;
        path.bytes[0] = '\0';
        return false;
    }
    std::memcpy(path.bytes.data() + path.size, text.data(), text.size());
    path.size += text.size();
    path.bytes[path.size] = '\0';
    return true;
}

// `folder` followed by the relative path `steps`, each ".." taking off one name; an empty
// path when the result would be too long for any system call.
found_path joined(std::string_view folder, std::string_view steps) {
    found_path path;
    if (!append(path, folder)) {
        return path;
    }
    while (!steps.empty()) {
        // Cut without substr, whose range check would tie the program to the C++ library.
        const std::size_t slash = std::min(steps.find('/'), steps.size());
        const std::string_view step(steps.data(), slash);
        steps.remove_prefix(slash == steps.size() ? slash : slash + 1);
        if (step.empty() || step == ".") {
            continue;
        }
        if (step == "..") {
            const std::size_t last = path.view().rfind('/');
            path.size = last == std::string_view::npos || last == 0 ? 1 : last;
            path.bytes[path.size] = '\0';
            continue;
        }
        if ((!path.view().ends_with('/') && !append(path, "/")) || !append(path, step)) {
            return path;
        }
    }
    return path;
}

// This process's program file, or an empty path where /proc does not say.
found_path running_program() {
    found_path path;
    const ssize_t length = readlink("/proc/self/exe", path.bytes.data(), path.bytes.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.bytes.size() ||
        path.bytes[0] != '/') {
        return {};
    }
    path.size = static_cast<std::size_t>(length);
    path.bytes[path.size] = '\0';
    return path;
}

}  // namespace

found_path find_shipped_file(std::string_view program, std::string_view from_program,
                             std::string_view configured, std::string_view name) {
    if (!program.empty()) {
        const found_path folder = from_program.starts_with('/')
                                      ? joined(from_program, "")
                                      : joined(folder_of(program), from_program);
        if (folder.size > 0) {
            const found_path path = joined(folder.view(), name);
            if (is_regular_file(path)) {
                return path;
            }
        }
    }
    if (!configured.empty()) {
        const found_path path = joined(configured, name);
        if (is_regular_file(path)) {
            return path;
        }
    }
    return {};
}

found_path shipped_file_path(std::string_view name) {
    return find_shipped_file(running_program().view(), shipped_folder_from_program,
                             folder_of(installed_string_file), name);
}
