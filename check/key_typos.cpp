#include "check/key_typos.hpp"

#include <algorithm>

#include "check/key_numbers.hpp"

namespace {

std::string lowered(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) {
        return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    });
    return lower;
}

bool contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

key_likeness likeness_of(const std::vector<std::string>& wanted) {
    key_likeness likeness;
    for (const std::string& key : wanted) {
        likeness.keys.push_back(lowered(key));
        const std::string stem = lowered(numbered_stem(key));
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
