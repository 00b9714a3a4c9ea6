// Names (paths, options, keys) as both programs show them. A name comes from the command
// line, the file system or a string file, so it may hold bytes that would move the cursor,
// clear the screen or forge a line of their own on the user's terminal: control bytes, the
// C1 controls that UTF-8 can spell (C2 9B is CSI), and bytes that are not UTF-8 at all, which
// a terminal may read as C1 controls. Those are escaped in one style, the one that bash's
// $'...', grep -P, sed and Python read back as the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence that begins at text[at] (1 for ASCII), or 0
// where none does: an overlong form, a surrogate, a code point above U+10FFFF, a lone
// continuation byte, or a sequence cut short.
constexpr std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [text, at](std::size_t i) -> unsigned {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // The second byte's range depends on the lead, which keeps out overlong forms,
    // surrogates and code points above U+10FFFF; the bytes after it are 80 to BF.
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// How escape_name shows the bytes at name[at]: the next `length` bytes, either as they
// stand or each as its escape.
struct name_piece {
    std::size_t length = 1;
    bool escaped = false;
};

// Returns the piece at name[at]: a byte below 0x20, DEL and the backslash are escaped alone,
// a C1 control (U+0080 to U+009F) as both of its bytes, a byte that begins no well-formed
// UTF-8 sequence alone; every other character stands as it is, whole.
constexpr name_piece name_piece_at(std::string_view name, std::size_t at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x20 || byte == 0x7F || byte == '\\') {
        return {1, true};
    }
    const std::size_t length = utf8_sequence_length(name, at);
    if (length == 0) {
        return {1, true};
    }
    const bool c1_control = byte == 0xC2 && static_cast<unsigned char>(name[at + 1]) < 0xA0;
    return {length, c1_control};
}

// The escape of one byte that name_piece_at escapes: \n, \t, \r and \\ as such, every other
// byte as \x and two upper-case hex digits (ESC is \x1B). Returns how many bytes of `escape`
// it filled.
constexpr std::size_t escape_byte(unsigned char byte, char (&escape)[4]) {
    escape[0] = '\\';
    switch (byte) {
        case '\n':
            escape[1] = 'n';
            return 2;
        case '\t':
            escape[1] = 't';
            return 2;
        case '\r':
            escape[1] = 'r';
            return 2;
        case '\\':
            escape[1] = '\\';
            return 2;
        default:
            break;
    }
    constexpr const char* digits = "0123456789ABCDEF";
    escape[1] = 'x';
    escape[2] = digits[byte >> 4];
    escape[3] = digits[byte & 0xF];
    return 4;
}

// Hands `name` to `sink` (called with std::string_view pieces), each piece that
// name_piece_at escapes written byte by byte as escape_byte spells it; everything else,
// UTF-8 included, as it stands. Pieces are cut without substr, whose range check would tie
// the program to the C++ library for nothing.
template <typename Sink>
void escape_name(std::string_view name, Sink&& sink) {
    std::size_t plain = 0;  // start of the bytes not yet handed on
    for (std::size_t at = 0; at < name.size();) {
        const name_piece piece = name_piece_at(name, at);
        if (!piece.escaped) {
            at += piece.length;
            continue;
        }
        sink(std::string_view(name.data() + plain, at - plain));
        for (std::size_t i = 0; i < piece.length; ++i) {
            char escape[4] = {};
            const std::size_t length =
                escape_byte(static_cast<unsigned char>(name[at + i]), escape);
            sink(std::string_view(escape, length));
        }
        at += piece.length;
        plain = at;
    }
    sink(std::string_view(name.data() + plain, name.size() - plain));
}

// `name` as escape_name spells it, for kavlor-check, which composes its report in strings.
// kavlor's own messages use escape_name, which needs no memory of its own.
inline std::string printable_name(std::string_view name) {
    std::string shown;
    escape_name(name, [&shown](std::string_view piece) { shown += piece; });
    return shown;
}
