/*
 * Turns raw keys into report text that cannot be misread and folds lists of keys into ranges.
 * join_key_runs walks its list once, uses split_number to see how far a run reaches, and shows
 * just the run's ends through shown_key, which falls back to quoted_text for keys that would be
 * unclear bare.
 */
#include "check/shown_keys.hpp"

#include <algorithm>
#include <cstdio>

#include "check/key_numbers.hpp"

std::string quoted_text(std::string_view text) {
    std::string shown = "\"";
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            shown += '\\';
            shown += ch;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
            shown += escape;
        } else {
            shown += ch;
        }
    }
    return shown + '"';
}

std::string shown_key(std::string_view key) {
    // A byte from 0x80 up fails this test whether char is signed (negative) or unsigned (above
    // 0x7F).
    const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char ch) {
        return ch > ' ' && ch < 0x7f && ch != ',' && ch != '"' && ch != '\\';
    });
    return plain ? std::string(key) : quoted_text(key);
}

std::vector<std::string> join_key_runs(const std::vector<std::string>& keys) {
    std::vector<std::string> items;
    std::size_t first = 0;
    while (first < keys.size()) {
        const numbered_key start = split_number(keys[first]);
        std::size_t last = first;
        while (start.numbered && last + 1 < keys.size()) {
            const numbered_key next = split_number(keys[last + 1]);
            const auto step = static_cast<long long>(last + 1 - first);
            // Compares with the first number plus the distance: dr9, dr10, dr11 need 9 + 1 and 9 +
            // 2, and a repeated dr9 ends the run.
            if (!next.numbered || next.stem != start.stem || next.number != start.number + step) {
                break;
            }
            ++last;
        }
        std::string item = shown_key(keys[first]);
        if (last > first) {
            item += '-' + shown_key(keys[last]);
        }
        items.push_back(std::move(item));
        first = last + 1;
    }
    return items;
}
