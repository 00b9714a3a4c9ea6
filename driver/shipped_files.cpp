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

// `folder` followed by the relative path `steps`, each ".." taking off one name; an empty
// path when the result would be too long for any system call.
found_path joined(std::string_view folder, std::string_view steps) {
    found_path path;
    if (!append_to_path(path, folder)) {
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
        if ((!path.view().ends_with('/') && !append_to_path(path, "/")) ||
            !append_to_path(path, step)) {
            return path;
        }
    }
    return path;
}

// This process's program file, or an empty path where /proc does not say.
found_path running_program() {
    found_path path = read_link("/proc/self/exe");
    return path.view().starts_with('/') ? path : found_path{};
}

// The path of `name` in `folder`, a path relative to the folder of `program` or an absolute
// one; an empty path where that would be too long.
found_path seen_from_program(std::string_view program, std::string_view folder,
                             std::string_view name) {
    const found_path place =
        folder.starts_with('/') ? joined(folder, "") : joined(folder_of(program), folder);
    return place.size > 0 ? joined(place.view(), name) : found_path{};
}

}  // namespace

std::string_view folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return std::string_view(path.data(), slash == 0 ? 1 : slash);
}

bool append_to_path(found_path& path, std::string_view text) {
    // The terminator needs a byte of its own after the text.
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

found_path read_link(const char* path) {
    found_path target;
    const ssize_t length = readlink(path, target.bytes.data(), target.bytes.size());
    // A target that fills the buffer may have been cut short.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.bytes.size()) {
        return {};
    }
    target.size = static_cast<std::size_t>(length);
    target.bytes[target.size] = '\0';
    return target;
}

found_path find_shipped_file(const shipped_places& places, std::string_view name) {
    if (!places.program.empty()) {
        if (found_path path = seen_from_program(places.program, places.from_program, name);
            is_regular_file(path)) {
            return path;
        }
        if (!places.build_links.empty()) {
            found_path path = seen_from_program(places.program, places.build_links, name);
            if (is_regular_file(path)) {
                const found_path source = read_link(path.bytes.data());
                return source.view().starts_with('/') && is_regular_file(source) ? source : path;
            }
        }
    }
    if (!places.configured.empty()) {
        if (found_path path = joined(places.configured, name); is_regular_file(path)) {
            return path;
        }
    }
    return {};
}

found_path shipped_file_path(std::string_view name) {
    const found_path program = running_program();
    return find_shipped_file({.program = program.view(),
                              .from_program = shipped_folder_from_program,
                              .build_links = build_links_from_program,
                              .configured = folder_of(installed_string_file)},
                             name);
}
