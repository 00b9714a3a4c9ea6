/*
 * Compares keys by lower-case form, by stem before a trailing number, and by single-byte edits, to
 * find which looked-up key a stray one resembles. The likeness is built once from the wanted keys
 * and then serves for many lookups, while the other searches walk the list they are given and keep
 * its order.
 */
#include "check/key_typos.hpp"

#include <algorithm>

#include "check/key_numbers.hpp"
#include "check/looked_up_keys.hpp"
#include "text/fixed_keys.hpp"

namespace {

// Changes ASCII letters only, whatever the locale; other bytes, those of UTF-8 sequences included,
// stay as they are.
char lowered(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

std::string lowered(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return lowered(ch); });
    return lower;
}

// Whether `longer` is `shorter` with one byte added.
bool one_byte_more(std::string_view longer, std::string_view shorter) {
    if (longer.size() != shorter.size() + 1) {
        return false;
    }
    std::size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) {
        ++i;
    }
    // Skips the added byte at the first mismatch and compares the rest. For st33 and st3 the loop
    // stops at i = 3, leaving two empty remainders, so they match.
    return longer.substr(i + 1) == shorter.substr(i);
}

// Whether `a` and `b` differ in exactly one byte of the same place.
bool one_byte_replaced(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::size_t differences = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differences += a[i] != b[i] ? 1 : 0;
    }
    return differences == 1;
}

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

}  // namespace

key_likeness likeness_of(const std::vector<std::string>& wanted) {
    key_likeness likeness;
    for (const std::string& key : wanted) {
        likeness.keys.push_back(lowered(key));
        const std::string stem = lowered(numbered_stem(key));
        // dr0 to dr15 add the stem dr once. Keys without a number have an empty stem, which is
        // kept out.
        if (!stem.empty() && !contains(likeness.stems, stem)) {
            likeness.stems.push_back(stem);
        }
    }
    return likeness;
}

bool looks_looked_up(std::string_view key, const key_likeness& likeness) {
    const std::string stem = lowered(numbered_stem(key));
    return contains(likeness.keys, lowered(key)) ||
           (!stem.empty() && contains(likeness.stems, stem));
}

std::vector<std::string> other_case_of(std::string_view key,
                                       const std::vector<std::string>& wanted) {
    std::vector<std::string> found;
    const std::string lower = lowered(key);
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(found),
                 [&](const std::string& w) { return w != key && lowered(w) == lower; });
    return found;
}

std::vector<std::string> family_of(std::string_view key, const std::vector<std::string>& wanted) {
    std::vector<std::string> family;
    const std::string stem = lowered(numbered_stem(key));
    if (stem.empty()) {
        return family;
    }
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(family),
                 [&](const std::string& w) { return lowered(numbered_stem(w)) == stem; });
    return family;
}

std::vector<std::string> near_keys(std::string_view key,
                                   const std::vector<std::string>& candidates) {
    std::vector<std::string> near;
    const std::string lower = lowered(key);
    std::copy_if(
        candidates.begin(), candidates.end(), std::back_inserter(near), [&](const std::string& c) {
            // One byte is half of a key of two: he, op and hp are apart.
            const bool long_enough = c.size() >= 3;
            // The one-byte tests compare bytes with their case, so a key that is off in both ways,
            // such as ST33 for st3, is not near.
            return c != key && (lowered(c) == lower ||
                                (long_enough && (one_byte_more(key, c) || one_byte_more(c, key) ||
                                                 one_byte_replaced(key, c))));
        });
    return near;
}

// The result is a view into a string of `wanted`, valid only while that list is unchanged.
std::string_view looked_up_start(std::string_view key, const std::vector<std::string>& wanted) {
    std::string_view start;
    for (const std::string& w : wanted) {
        // Requiring a longer key keeps the index of the next byte in range and rules out the key
        // itself. For dv15x, dv1 is refused because the digit 5 follows it, and dv15 is taken
        // because x does.
        if (w != key_help && w.size() > start.size() && key.size() > w.size() &&
            key.starts_with(w) && !is_digit(key[w.size()])) {
            start = w;
        }
    }
    return start;
}
