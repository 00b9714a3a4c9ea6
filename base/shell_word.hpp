// Paths as words of a shell command that a message suggests, so that the command works when
// it is pasted as it stands.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/printable_name.hpp"

namespace shell_word_bytes {

constexpr bool is_plain(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           std::string_view("_./+-=:,@%").find(ch) != std::string_view::npos;
}

constexpr bool is_hex_digit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Whether `path` holds a byte that escape_name escapes for the terminal's sake; a backslash,
// which it escapes only to be read back, is safe inside single quotes.
constexpr bool must_not_show_raw(std::string_view path) {
    for (std::size_t at = 0; at < path.size();) {
        const name_piece piece = name_piece_at(path, at);
        if (piece.escaped && path[at] != '\\') {
            return true;
        }
        at += piece.length;
    }
    return false;
}

}  // namespace shell_word_bytes

// Hands `path` to `sink` (called with std::string_view pieces) as one shell word: as it is
// when every byte is a letter, a digit or one of _./+-=:,@%, else in single quotes with each
// ' written as '\''. A path with a byte that must not reach the terminal raw (see
// escape_name) comes in $'...' instead, which bash, zsh, ksh and a POSIX.1-2024 sh read:
// such bytes and the backslash escaped as escape_name escapes them, and ' as \'. A \xNN that
// a hex digit follows ends the quotes and opens new ones ($'\x1B'$'2J'), since POSIX leaves
// a third digit unspecified. A path that begins with '-' gets "./" before it, so that no
// command takes it for an option. An empty path gives ''.
template <typename Sink>
void spell_shell_word(std::string_view path, Sink&& sink) {
    using namespace shell_word_bytes;
    const std::string_view lead = path.starts_with('-') ? "./" : "";
    if (!path.empty() && std::all_of(path.begin(), path.end(), is_plain)) {
        sink(lead);
        sink(path);
        return;
    }
    if (!must_not_show_raw(path)) {
        sink("'");
        sink(lead);
        for (std::size_t i = 0; i < path.size(); ++i) {
            sink(path[i] == '\'' ? std::string_view("'\\''")
                                 : std::string_view(path.data() + i, 1));
        }
        sink("'");
        return;
    }
    sink("$'");
    sink(lead);
    bool after_hex_escape = false;
    for (std::size_t at = 0; at < path.size();) {
        const name_piece piece = name_piece_at(path, at);
        if (piece.escaped) {
            for (std::size_t i = 0; i < piece.length; ++i) {
                char escape[4] = {};
                const std::size_t length =
                    escape_byte(static_cast<unsigned char>(path[at + i]), escape);
                sink(std::string_view(escape, length));
                after_hex_escape = escape[1] == 'x';
            }
        } else {
            const std::string_view bytes(path.data() + at, piece.length);
            if (after_hex_escape && is_hex_digit(bytes[0])) {
                sink("'$'");
            }
            sink(bytes == "'" ? std::string_view("\\'") : bytes);
            after_hex_escape = false;
        }
        at += piece.length;
    }
    sink("'");
}

// The path that a command which puts a new file in the place of `path` (sed -i, mv) must
// name: where `path` is a symbolic link, the full path of the file it leads to, written into
// `room`, so that the link stays and the file it shares is the one mended; else `path`.
inline std::string_view file_behind_link(const char* path, std::array<char, PATH_MAX>& room) {
    struct stat status {};
    if (lstat(path, &status) == 0 && S_ISLNK(status.st_mode) &&
        realpath(path, room.data()) != nullptr) {
        return room.data();
    }
    return path;
}

// `path` as spell_shell_word spells it, for kavlor-check, which composes its report in
// strings.
inline std::string shell_word(std::string_view path) {
    std::string word;
    spell_shell_word(path, [&word](std::string_view piece) { word += piece; });
    return word;
}
