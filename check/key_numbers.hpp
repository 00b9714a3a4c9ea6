// The decimal number at the end of a key (dr7, cd51, id-1), which sorts keys into runs and
// families.
#pragma once

#include <cstddef>
#include <string_view>

// Where the decimal digits at the end of `key` begin; the key's size when it ends in none.
std::size_t trailing_digits_start(std::string_view key);

// A key split before its trailing decimal number; `numbered` is false when it has none, or
// one with a leading zero (dr07 is no neighbour of dr6) or too long to matter.
struct numbered_key {
    std::string_view stem;
    long long number = 0;
    bool numbered = false;
};

// Returns `key` split as above; a key that is not numbered comes back whole as the stem.
numbered_key split_number(std::string_view key);

// Returns the key without its trailing decimal digits and a minus sign before them ("dr" of
// dr16, "id" of id-1); empty when the key ends in no digit.
std::string_view numbered_stem(std::string_view key);
