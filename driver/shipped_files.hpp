// Where the string files that ship with kavlor are on this machine. An install may be under
// any prefix (cmake --install --prefix, a package), so they are looked for beside the running
// program first and where this build was configured to install them second.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <string_view>

// A path in a fixed buffer: no path that a system call takes is longer.
struct found_path {
    std::array<char, PATH_MAX> bytes{};
    std::size_t size = 0;  // 0: none

    std::string_view view() const { return {bytes.data(), size}; }
};

// The path of the regular file `name` in the first of two folders that holds one: the folder
// `from_program` (a path relative to the folder of `program`, such as ../share/kavlor, or an
// absolute one), then the folder `configured`. `program` is the running program's absolute
// path, or empty when it is not known, and then only `configured` is looked in. ".." steps
// are taken off the program's folder by name; that path is the kernel's, free of links.
// Returns an empty path when neither folder holds such a file.
found_path find_shipped_file(std::string_view program, std::string_view from_program,
                             std::string_view configured, std::string_view name);

// The shipped file `name` as find_shipped_file finds it for the running program (from
// /proc/self/exe) and the folders this build names; an empty path when there is none.
found_path shipped_file_path(std::string_view name);
