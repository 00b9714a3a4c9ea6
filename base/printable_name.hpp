// Names (paths, options) as they may be shown on standard error. A name comes from the
// command line or the file system, so it may hold control bytes that would move the cursor,
// clear the screen or forge a line of their own on the user's terminal.
#pragma once

#include <string>
#include <string_view>

// Hands `name` to `sink` (called with std::string_view pieces) with each byte below 0x20
// and 0x7F written as an escape: \n, \t and \r as such, every other one as a backslash and
// three octal digits (ESC is \033). Every other byte, UTF-8 included, stays as it is.
// Pieces are cut without substr, whose range check would tie the program to the C++
// library for nothing.
template <typename Sink>
void escape_name(std::string_view name, Sink&& sink) {
    std::size_t plain = 0;  // start of the bytes not yet handed on
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x20 && byte != 0x7F) {
            continue;
        }
        sink(std::string_view(name.data() + plain, i - plain));
        char escape[4] = {'\\', 0, 0, 0};
        std::size_t length = 2;
        switch (byte) {
            case '\n':
                escape[1] = 'n';
                break;
            case '\t':
                escape[1] = 't';
                break;
            case '\r':
                escape[1] = 'r';
                break;
            default:
                escape[1] = static_cast<char>('0' + (byte >> 6));
                escape[2] = static_cast<char>('0' + ((byte >> 3) & 7));
                escape[3] = static_cast<char>('0' + (byte & 7));
                length = 4;
                break;
        }
        sink(std::string_view(escape, length));
        plain = i + 1;
    }
    sink(std::string_view(name.data() + plain, name.size() - plain));
}

// `name` as escape_name spells it. The program's own messages use escape_name, which needs
// no memory of its own.
inline std::string printable_name(std::string_view name) {
    std::string shown;
    escape_name(name, [&shown](std::string_view piece) { shown += piece; });
    return shown;
}
