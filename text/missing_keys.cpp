/*
 * A linear search of the slots below count keeps keys unique; slots past it are stale.
 */
#include "text/missing_keys.hpp"

missing_key_record missing_keys;

std::string_view missing_key(std::size_t i) {
    return key_text(missing_keys.keys[i]);
}

void note_missing_key(std::string_view key) {
    for (std::size_t i = 0; i < missing_keys.count; ++i) {
        if (missing_key(i) == key) {
            return;
        }
    }
    if (missing_keys.count == missing_keys.keys.size() || key.size() >= sizeof(key_name)) {
        return;
    }
    key_name& name = missing_keys.keys[missing_keys.count];
    // Forgetting resets only the count, so this slot may still hold bytes of a longer key.
    name = {};
    key.copy(name.data(), key.size());
    ++missing_keys.count;
}

void forget_missing_keys() {
    missing_keys.count = 0;
}
