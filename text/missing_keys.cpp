#include "text/missing_keys.hpp"

#include <algorithm>

missing_key_record missing_keys;

void note_missing_key(std::string_view key) {
    if (std::find(missing_keys.keys.begin(), missing_keys.keys.end(), key) ==
        missing_keys.keys.end()) {
        missing_keys.keys.emplace_back(key);
    }
}

void forget_missing_keys() {
    missing_keys.keys.clear();
}
