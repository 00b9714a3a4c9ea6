/*
 * Spells a path as one shell word in the simplest form that can hold it: bare, in single quotes,
 * or in $'...' when it has control bytes.
 */
#include "base/shell_word.hpp"

#include <algorithm>
#include <cstring>

#include "base/printable_name.hpp"

namespace {

bool is_control(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
}

bool is_plain(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           (ch != '\0' && std::strchr("_./+-=:,@%", ch) != nullptr);
}

}  // namespace

std::string shell_word(std::string_view path) {
    // The tests below look at path alone; the added "./" is plain in itself and cannot change the
    // form.
    const std::string word = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
    if (!path.empty() && std::all_of(path.begin(), path.end(), is_plain)) {
        return word;
    }
    if (std::any_of(path.begin(), path.end(), is_control)) {
        std::string escaped = "$'";
        for (char ch : word) {
            if (ch == '\'' || ch == '\\') {
                escaped += '\\';
                escaped += ch;
            } else {
                escaped +=
                    is_control(ch) ? printable_name(std::string_view(&ch, 1)) : std::string(1, ch);
            }
        }
        return escaped + "'";
    }
    std::string quoted_word = "'";
    for (char ch : word) {
        quoted_word += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted_word + "'";
}
