// Paths as words of a shell command that a message suggests, so that the command works when
// it is pasted as it stands.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/printable_name.hpp"

namespace shell_word_bytes {

constexpr bool is_control(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
}

constexpr bool is_plain(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           std::string_view("_./+-=:,@%").find(ch) != std::string_view::npos;
}

}  // namespace shell_word_bytes

// Hands `path` to `sink` (called with std::string_view pieces) as one shell word: as it is
// when every byte is a letter, a digit or one of _./+-=:,@%, else in single quotes with each
// ' written as '\''. A path that holds a byte below 0x20 or 0x7F, which must not reach the
// terminal raw, comes in $'...' instead, with such bytes escaped as escape_name escapes them
// and ' and \ after a backslash (bash, zsh, ksh and a POSIX.1-2024 sh read it). A path that
// begins with '-' gets "./" before it, so that no command takes it for an option. An empty
// path gives ''.
template <typename Sink>
void spell_shell_word(std::string_view path, Sink&& sink) {
    using namespace shell_word_bytes;
    const std::string_view lead = path.starts_with('-') ? "./" : "";
    if (!path.empty() && std::all_of(path.begin(), path.end(), is_plain)) {
        sink(lead);
        sink(path);
        return;
    }
    if (std::any_of(path.begin(), path.end(), is_control)) {
        sink("$'");
        sink(lead);
        for (std::size_t i = 0; i < path.size(); ++i) {
            const std::string_view byte(path.data() + i, 1);
            if (byte == "'" || byte == "\\") {
                sink("\\");
                sink(byte);
            } else {
                escape_name(byte, sink);
            }
        }
        sink("'");
        return;
    }
    sink("'");
    sink(lead);
    for (std::size_t i = 0; i < path.size(); ++i) {
        sink(path[i] == '\'' ? std::string_view("'\\''") : std::string_view(path.data() + i, 1));
    }
    sink("'");
}

// `path` as spell_shell_word spells it.
inline std::string shell_word(std::string_view path) {
    std::string word;
    spell_shell_word(path, [&word](std::string_view piece) { word += piece; });
    return word;
}
