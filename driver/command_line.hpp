// Reading the command line: single-letter options, each with its value in the same argument,
// into what they ask, in their order. Reading does nothing that they ask; the option step
// (driver/options.hpp) carries it out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// What one option asks.
enum class option_kind : std::uint8_t {
    output_file,  // -oPATH: the output file from here on
    count,        // -nN: profiles per pass
    upp,          // -uCODE: the code the profiles start from
    alt_mode,     // -w: the alternative mode
    quiet,        // -s: nothing on the screen while a file is open
    help,         // -hTOPIC: help after the last argument
};

// The letter of each option_kind, in its order.
inline constexpr std::string_view option_letters = "onuwsh";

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
// program; returns false for any other argument. Reads nothing but `arg`.
bool read_option(const char* arg, option_request& request);

// The requests of argv[1..argc-1], one for each argument that is an option of the program,
// in their order; any other argument is passed over. They are read as the range is walked,
// so it needs no memory and may be walked again; argv must outlive it.
class option_requests {
public:
    class iterator {
    public:
        using value_type = option_request;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        iterator(const char* const* argv, int at, int argc) : argv_(argv), at_(at), argc_(argc) {
            find_option();
        }
        const option_request& operator*() const { return request_; }
        const option_request* operator->() const { return &request_; }
        iterator& operator++() {
            ++at_;
            find_option();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        // Moves to the first option from `at_` on, or to argc.
        void find_option() {
            while (at_ < argc_ && !read_option(argv_[at_], request_)) {
                ++at_;
            }
        }

        const char* const* argv_ = nullptr;
        int at_ = 0;
        int argc_ = 0;
        option_request request_{};
    };

    option_requests(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
    iterator begin() const { return iterator(argv_, 1, argc_); }
    iterator end() const { return iterator(argv_, argc_ > 1 ? argc_ : 1, argc_); }

private:
    int argc_;
    const char* const* argv_;
};

// What argv[1..argc-1] asks, in order. Reads nothing but argv, writes nothing, keeps
// nothing.
option_requests read_command_line(int argc, const char* const* argv);
