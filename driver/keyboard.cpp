#include "driver/keyboard.hpp"

#include <cstdio>

namespace {

// A prompt must be on the screen before the program blocks on the keyboard, even when
// standard output is a pipe and fully buffered.
void show_pending_output() {
    std::fflush(stdout);
}

}  // namespace

int read_answer() {
    show_pending_output();
    int last = no_character;
    for (;;) {
        const int ch = std::getchar();
        if (ch == '\n' || ch == EOF) {
            return last;
        }
        last = ch;
    }
}

void wait_for_key() {
    show_pending_output();
    std::getchar();
}
