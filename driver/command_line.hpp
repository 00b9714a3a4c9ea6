// Reading the command line: single-letter options, each with its value in the same argument,
// into what they ask.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// What one option asks. Each kind's value is its letter on the command line.
enum class option_kind : char {
    output_file = 'o',  // -oPATH: the output file from here on
    count = 'n',        // -nN: profiles per pass
    upp = 'u',          // -uCODE: the code the profiles start from
    alt_mode = 'w',     // -w: the alternative mode
    quiet = 's',        // -s: nothing on the screen while a file is open
    help = 'h',         // -hTOPIC: help after the last argument
};

// The letters of the program's options.
inline constexpr std::string_view option_letters = "onuwsh";

// Whether `letter` is the letter of an option_kind; a kind left out of the switch is a warning.
constexpr bool is_option_letter(char letter) {
    switch (static_cast<option_kind>(letter)) {
        case option_kind::output_file:
        case option_kind::count:
        case option_kind::upp:
        case option_kind::alt_mode:
        case option_kind::quiet:
        case option_kind::help:
            return true;
    }
    return false;
}
static_assert(std::all_of(option_letters.begin(), option_letters.end(), is_option_letter),
              "every letter is an option's");

// Help compares no more than two characters of a topic with each key.
using help_topic = std::array<char, 3>;

struct option_request {
    option_kind kind = option_kind::alt_mode;
    // For output_file and upp: what follows the letter, inside its argument (so the strings of
    // argv must outlive the request); null for the others.
    const char* value = nullptr;
    // For count: the number as atoi reads it, but held at the nearest end of the range.
    std::int32_t count = 0;
    // For help: the topic's first two characters (the second may be the terminator), or the
    // help key when the option has no value.
    help_topic topic{};
};

// Reads one argument: fills `request` and returns true when `arg` is an option of the
// program; returns false for any other argument. Reads nothing but `arg`, and does nothing
// that it asks: the option step (driver/options.hpp) carries it out.
bool read_option(const char* arg, option_request& request);
