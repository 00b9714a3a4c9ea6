/*
 * Decides from the bytes of the path whether it can stand bare, then quotes it if not.
 */
#include "check/shell_word.hpp"

#include <algorithm>
#include <cstring>

std::string shell_word(std::string_view path) {
    // strchr also finds the terminator of its string, so a NUL byte is ruled out first.
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               (ch != '\0' && std::strchr("_./+-=:,@%", ch) != nullptr);
    });
    const std::string word = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
    if (plain) {
        return word;
    }
    std::string quoted_word = "'";
    for (char ch : word) {
        quoted_word += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted_word + "'";
}
