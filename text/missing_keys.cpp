/*
 * Stores distinct keys by linear search and copy into fixed arrays, so noting one allocates
 * nothing.
 */
#include "text/missing_keys.hpp"

#include <cstring>

missing_key_record missing_keys;

std::string_view missing_key(std::size_t i) {
    return std::string_view(missing_keys.keys[i].data(), missing_keys.lengths[i]);
}

void note_missing_key(std::string_view key) {
    for (std::size_t i = 0; i < missing_keys.count; ++i) {
        if (missing_key(i) == key) {
            return;
        }
    }
    // A key of exactly 24 bytes still fits, since its length is stored instead of a terminator.
    if (missing_keys.count == missing_keys.keys.size() ||
        key.size() > missing_keys.keys[0].size()) {
        return;
    }
    std::memcpy(missing_keys.keys[missing_keys.count].data(), key.data(), key.size());
    missing_keys.lengths[missing_keys.count] = key.size();
    ++missing_keys.count;
}

void forget_missing_keys() {
    // Old bytes stay until later keys overwrite them.
    missing_keys.count = 0;
}
