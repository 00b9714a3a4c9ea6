#include "driver/keyboard.hpp"

#include <cstdio>

#include "text/output_channel.hpp"

int read_answer() {
    show_output_now();
    // Nobody can see a question that no destination takes, so none is waited for.
    if (!output_alive()) {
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
    show_output_now();
    if (output_alive()) {
        std::getchar();
    }
}
