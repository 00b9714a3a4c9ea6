#include "driver/command_line.hpp"

#include <climits>

#include "text/fixed_keys.hpp"

namespace {

bool is_c_space(char ch) {
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Reads a count as atoi does (blanks, a sign, digits up to the first non-digit, 0 without
// digits), but a value beyond the range of the count stops at its nearest end.
std::int32_t read_count(const char* p) {
    while (is_c_space(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // Accumulate towards the negative end, which has room for every magnitude.
    std::int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 - (*p - '0');
        if (value < INT32_MIN) {
            return negative ? INT32_MIN : INT32_MAX;
        }
        ++p;
    }
    if (!negative) {
        return value < -INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(value);
}

// The topic of -h with `value` after its letter.
help_topic topic_of(const char* value) {
    if (value[0] == '\0') {
        return {key_help[0], key_help[1], '\0'};
    }
    return {value[0], value[1], '\0'};  // value[1] is the terminator of a one-character topic
}

}  // namespace

bool read_option(const char* arg, option_request& request) {
    if (arg[0] != '-' || arg[1] == '\0') {
        return false;
    }
    if (option_letters.find(arg[1]) == std::string_view::npos) {
        return false;
    }
    const char* value = arg + 2;
    request = option_request{.kind = static_cast<option_kind>(arg[1])};
    switch (request.kind) {
        case option_kind::output_file:
        case option_kind::upp:
            request.value = value;
            break;
        case option_kind::count:
            request.count = read_count(value);
            break;
        case option_kind::help:
            request.topic = topic_of(value);
            break;
        case option_kind::alt_mode:
        case option_kind::quiet:
            break;
    }
    return true;
}
