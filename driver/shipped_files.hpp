// Where the string files that ship with kavlor are on this machine. An install may be under
// any prefix (cmake --install --prefix, a package), so they are looked for beside the running
// program first: where an install puts them, then, for a program in its build folder, in the
// sources that folder was built from; and where this build was configured to install them
// last.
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

// The folder that holds `path`: everything before its last '/', "/" for a file in the root,
// and empty for a path without one.
std::string_view folder_of(std::string_view path);

// Appends `text` to `path`, which stays terminated. Returns true when the result and its
// terminator fit in the array; false, with the path emptied, when they would not.
bool append_to_path(found_path& path, std::string_view text);

// The path that the symbolic link at `path` names, as it stands in the link (so relative to
// the link's folder, where it is relative); an empty path when `path` is no link, cannot be
// read or names a path too long for a system call.
found_path read_link(const char* path);

// The folders a shipped string file is looked for in, in this order.
struct shipped_places {
    // The running program's absolute path, or empty when it is not known; then only
    // `configured` is looked in.
    std::string_view program{};
    // Where an install puts the files: a path relative to the folder of `program`, such as
    // ../share/kavlor, or an absolute one.
    std::string_view from_program{};
    // Where a build folder holds a link to each shipped file of its sources: a path relative
    // to the folder of `program`, which is the build folder where the program has not been
    // installed. Empty: not looked in.
    std::string_view build_links{};
    // The folder this build was configured to install them in.
    std::string_view configured{};
};

// The path of the regular file `name` in the first of the folders of `places` that holds
// one. ".." steps are taken off the program's folder by name; that path is the kernel's,
// free of links. Of a file found among the build folder's links, the file that its link names
// with an absolute path, where it does (the one in the sources). Returns an empty path when
// no folder holds such a file.
found_path find_shipped_file(const shipped_places& places, std::string_view name);

// The shipped file `name` as find_shipped_file finds it for the running program (from
// /proc/self/exe) and the folders this build names; an empty path when there is none.
found_path shipped_file_path(std::string_view name);
