#include "base/message_line.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/descriptor_write.hpp"
#include "base/printable_name.hpp"
#include "base/shell_word.hpp"

message_line::message_line(std::string_view program) {
    text(program).text(": ");
}

message_line::message_line(without_program_name) {}

message_line::~message_line() {
    text("\n");
    write_out();
}

message_line& message_line::text(std::string_view text) {
    // An empty view may have no bytes at all to copy from.
    if (text.empty()) {
        return *this;
    }
    if (text.size() > bytes_.size() - used_) {
        write_out();
        if (text.size() > bytes_.size()) {
            write_fully(STDERR_FILENO, text);
            return *this;
        }
    }
    std::memcpy(bytes_.data() + used_, text.data(), text.size());
    used_ += text.size();
    return *this;
}

message_line& message_line::name(std::string_view name) {
    escape_name(name, [this](std::string_view piece) { text(piece); });
    return *this;
}

message_line& message_line::shell_word(std::string_view path) {
    spell_shell_word(path, [this](std::string_view piece) { text(piece); });
    return *this;
}

message_line& message_line::number(long long value) {
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%lld", value);
    return text(std::string_view(digits, static_cast<std::size_t>(length)));
}

// Nobody is told of a message that standard error refused: there is nowhere left to say it.
void message_line::write_out() {
    write_fully(STDERR_FILENO, std::string_view(bytes_.data(), used_));
    used_ = 0;
}
