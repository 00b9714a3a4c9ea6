// Reading the command line: single-letter options, each with its value in the same argument,
// into what they ask, in their order. Reading does nothing that they ask; the option step
// (driver/options.hpp) carries it out.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// What one option asks.
enum class option_kind : std::uint8_t {
    output_file,  // -oPATH: the output file from here on
    count,        // -nN: profiles per pass
    upp,          // -uCODE: the code the profiles start from
    wide,         // -w: the alternative mode
    quiet,        // -s: nothing on the screen while a file is open
    help,         // -hTOPIC: help after the last argument
};

// The letter of each option_kind, in its order.
inline constexpr std::string_view option_letters = "onuwsh";

// Help compares no more than two characters of a topic with each key.
using help_topic = std::array<char, 3>;

struct option_request {
    option_kind kind = option_kind::wide;
    // For output_file and upp: what follows the letter, inside its argument (so the strings of
    // argv must outlive the request); null for the others.
    const char* value = nullptr;
    // For count: the number as atoi reads it, but held at the nearest end of the range.
    std::int32_t count = 0;
    // For help: the topic's first two characters (the second may be the terminator), or the
    // help key when the option has no value.
    help_topic topic{};
};

// Returns one request for each argument of argv[1..argc-1] that is an option of the program,
// in their order; any other argument is passed over. Reads nothing but argv, writes nothing,
// keeps nothing.
std::vector<option_request> read_command_line(int argc, const char* const* argv);
