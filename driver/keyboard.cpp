#include "driver/keyboard.hpp"

#include <unistd.h>

#include <cstdio>

#include "base/message_line.hpp"
#include "text/output_channel.hpp"

namespace {

// Whether standard input has reached its end: the C library keeps that mark, so every later
// read returns at once, and a note of what it waits for would tell of a wait that never comes.
bool input_at_end() {
    return std::feof(stdin) != 0;
}

// Whether the person at the keyboard needs telling what a read waits for: the read will wait,
// the prompt went to a file or a pipe, where they cannot see it, and a note on standard error
// can reach them.
bool prompt_out_of_sight() {
    return !input_at_end() && isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) != 1 &&
           isatty(STDERR_FILENO) == 1;
}

// Reads one line and returns its last character, or no_character.
int read_line() {
    int last = no_character;
    for (;;) {
        const int ch = std::getchar();
        if (ch == '\n' || ch == EOF) {
            return last;
        }
        last = ch;
    }
}

}  // namespace

int read_answer() {
    // Nobody can answer a question that did not reach the screen: the input is left unread
    // for whoever reads it next.
    if (!hand_over_before_reading()) {
        return no_character;
    }
    if (prompt_out_of_sight()) {
        message_line().text("waiting for an answer (y rolls again); question on standard output");
    }
    return read_line();
}

void wait_for_enter_to_end() {
    if (!hand_over_before_reading()) {
        return;
    }
    // Said wherever someone types, whatever the screen is: the lines before it, on standard
    // error, told what went wrong.
    if (!input_at_end() && isatty(STDIN_FILENO) == 1) {
        message_line().text("press Enter to end");
    }
    read_line();
}

void wait_for_key() {
    if (!hand_over_before_reading()) {
        return;
    }
    if (prompt_out_of_sight()) {
        message_line().text("waiting for Enter; the prompt went to standard output");
    }
    std::getchar();
}
