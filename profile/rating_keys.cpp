#include "profile/rating_keys.hpp"

#include <cstring>

const char* compose_rating_key(std::string_view prefix, std::int32_t value,
                               rating_key_buffer& key) {
    const std::size_t length = prefix.size() < 7 ? prefix.size() : 7;
    std::memcpy(key.data(), prefix.data(), length);
    format_decimal(value, key.data() + length);
    return key.data();
}

void for_each_rating_key(void (*visit)(const char* key, void* context), void* context) {
    rating_key_buffer key{};
    std::memcpy(key.data(), score_key.data(), score_key.size());
    key[score_key.size()] = '\0';
    visit(key.data(), context);
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        const slot_values& values = looked_up_values[slot];
        for (std::size_t r = 0; r < values.range_count; ++r) {
            for (std::int32_t v = values.ranges[r].low; v <= values.ranges[r].high; ++v) {
                visit(compose_rating_key(rating_prefixes[slot], v, key), context);
            }
        }
    }
}
