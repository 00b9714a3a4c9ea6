#include "check/looked_up_keys.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "check/key_numbers.hpp"
#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"

namespace {

// Keys and numbered families in the order the shipped files list them. Stored here rather
// than read from a shipped file, which need not be at hand where the checker runs; a test
// holds each shipped file to it.
constexpr std::string_view shipped_order[] = {"zz0", "zz6", "zz1", "zz3", "zz4", "zz5",
                                              "spf", "hp",  "dr",  "al",  "dv",  "st",
                                              "ld",  "re",  "tl",  "cd",  "id"};

// Where a key stands in shipped_order: by itself, else by its family; past the end when
// neither is named.
std::size_t shipped_rank(std::string_view key) {
    const auto named = [](std::string_view name) {
        return static_cast<std::size_t>(
            std::find(std::begin(shipped_order), std::end(shipped_order), name) -
            std::begin(shipped_order));
    };
    const std::size_t by_key = named(key);
    const std::string_view stem = numbered_stem(key);
    return by_key < std::size(shipped_order) || stem.empty() ? by_key : named(stem);
}

}  // namespace

std::vector<std::string> looked_up_keys() {
    std::vector<std::string> keys;
    for (const key_name& name : known_keys) {
        keys.emplace_back(key_text(name));
    }
    keys.emplace_back(key_help);
    // The program's own order keeps each family in rising numbers, and a stable sort keeps it.
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return shipped_rank(a) < shipped_rank(b);
    });
    return keys;
}
