/*
 * Scans back over the ASCII digits that end a key, then either reads them as a number or cuts them
 * off; the stems returned are views into the caller's key and must not outlive it.
 */
#include "check/key_numbers.hpp"

std::size_t trailing_digits_start(std::string_view key) {
    std::size_t start = key.size();
    while (start > 0 && key[start - 1] >= '0' && key[start - 1] <= '9') {
        --start;
    }
    return start;
}

numbered_key split_number(std::string_view key) {
    const std::size_t start = trailing_digits_start(key);
    const std::string_view digits = key.substr(start);
    // Nine digits cannot overflow the sum below; "0" passes, "07" does not.
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) {
        return {key, 0, false};
    }
    long long number = 0;
    for (char ch : digits) {
        number = number * 10 + (ch - '0');
    }
    return {key.substr(0, start), number, true};
}

std::string_view numbered_stem(std::string_view key) {
    std::size_t start = trailing_digits_start(key);
    if (start == key.size()) {
        return {};
    }
    if (start > 0 && key[start - 1] == '-') {
        --start;
    }
    return key.substr(0, start);
}
