// One line on standard error, composed whole so that it reaches the terminal in one write
// and never interleaves with another writer's; a line longer than the buffer goes out in
// pieces. Composing takes no memory of the heap: the program links no C++ library.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The program whose lines they are when none is named: kavlor, which writes them from below
// its driver too (the output channel).
inline constexpr std::string_view kavlor_program = "kavlor";

class message_line {
public:
    // Adds the text as it stands.
    message_line& text(std::string_view text);
    // Adds a name (a path, a key, an argument) as escape_name shows it.
    message_line& name(std::string_view name);
    // Adds a path as one word of a shell command.
    message_line& shell_word(std::string_view path);
    // Adds a number in decimal.
    message_line& number(long long value);

    // Starts the line with `program` and ": " (kavlor-check names itself).
    explicit message_line(std::string_view program = kavlor_program);
    // Starts a line that names no program: for the one message whose words stand alone.
    struct without_program_name {};
    explicit message_line(without_program_name);
    // Writes the line with its line feed: each line once.
    ~message_line();
    message_line(const message_line&) = delete;
    message_line& operator=(const message_line&) = delete;

private:
    void write_out();

    std::array<char, 4096> bytes_{};
    std::size_t used_ = 0;
};
