#include "driver/keyboard.hpp"

#include <cstdio>

#include "text/output_channel.hpp"

int read_answer() {
    // Nobody can answer a question that did not reach the screen: the input is left unread
    // for whoever reads it next.
    if (!flush_screen()) {
        return no_character;
    }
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
    if (flush_screen()) {
        std::getchar();
    }
}
