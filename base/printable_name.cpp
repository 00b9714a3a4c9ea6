/*
 * Builds a copy of a name, byte by byte, with its control bytes spelled as visible escapes.
 */
#include "base/printable_name.hpp"

std::string printable_name(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (const char ch : name) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the test below, so
        // UTF-8 text would be escaped.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += ch;
            continue;
        }
        shown += '\\';
        switch (byte) {
            case '\n':
                shown += 'n';
                break;
            case '\t':
                shown += 't';
                break;
            case '\r':
                shown += 'r';
                break;
            default:
                // The byte splits into 2, 3 and 3 bits: 0x1B gives 0, 3, 3.
                shown += static_cast<char>('0' + (byte >> 6));
                shown += static_cast<char>('0' + ((byte >> 3) & 7));
                shown += static_cast<char>('0' + (byte & 7));
                break;
        }
    }
    return shown;
}
