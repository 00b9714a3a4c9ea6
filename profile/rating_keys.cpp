#include "profile/rating_keys.hpp"

#include <bit>
#include <cstring>

namespace {

constexpr std::array<slot_made_keys, rating_count> make_keys() {
    std::array<slot_made_keys, rating_count> keys{};
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        for (std::int32_t v = 0; v < made_key_values; ++v) {
            made_key& key = keys[slot][static_cast<std::size_t>(v)];
            const std::string_view prefix = rating_prefixes[slot];
            std::size_t n = prefix.copy(key.text.data(), prefix.size());
            if (v >= 10) {
                key.text[n++] = static_cast<char>('0' + v / 10);
            }
            key.text[n] = static_cast<char>('0' + v % 10);
            key.head = key_head(key.text.data());
            key.tag = key_tag(key.head);
        }
    }
    return keys;
}

}  // namespace

constexpr std::array<slot_made_keys, rating_count> made_keys = make_keys();

const char* compose_rating_key(std::string_view prefix, std::int32_t value,
                               rating_key_buffer& key) {
    const std::size_t length = prefix.size() < 7 ? prefix.size() : 7;
    std::memcpy(key.data(), prefix.data(), length);
    format_decimal(value, key.data() + length);
    return key.data();
}

lookup_key compose_lookup_key(const rating& r, rating_key_buffer& room) {
    return make_lookup_key(compose_rating_key(r.key_prefix.data(), r.value, room));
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
