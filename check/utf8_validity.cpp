#include "check/utf8_validity.hpp"

namespace {

bool in(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The length of the well-formed sequence at text[at], or 0 when none begins there.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&text, at](std::size_t i) -> unsigned char {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // The second byte's range depends on the lead, which keeps out overlong forms,
    // surrogates and code points above U+10FFFF; the bytes after it are 80 to BF.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (in(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (in(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (in(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!in(byte(1), low, high)) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!in(byte(i), 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::vector<std::size_t> invalid_utf8_bytes(std::string_view text) {
    std::vector<std::size_t> invalid;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequence_length(text, at);
        if (length == 0) {
            invalid.push_back(at++);
        } else {
            at += length;
        }
    }
    return invalid;
}

std::size_t display_column(std::string_view text, std::size_t offset) {
    std::size_t column = 1;
    for (std::size_t at = 0; at < offset && at < text.size();) {
        if (text[at] == '\t') {
            column = (column - 1) / 8 * 8 + 9;
            ++at;
            continue;
        }
        const std::size_t length = sequence_length(text, at);
        at += length == 0 ? 1 : length;
        ++column;
    }
    return column;
}
