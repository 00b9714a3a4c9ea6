#include "profile/rating_keys.hpp"

#include <bit>
#include <cstring>

namespace {

// Keys of the slots' own prefixes with 0..99: at most three characters, two digits and the
// terminator.
constexpr std::int32_t made_values = 100;
using made_key = std::array<char, 8>;
using slot_keys = std::array<made_key, made_values>;

constexpr std::array<slot_keys, rating_count> make_keys() {
    std::array<slot_keys, rating_count> keys{};
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        for (std::int32_t v = 0; v < made_values; ++v) {
            made_key& key = keys[slot][static_cast<std::size_t>(v)];
            const std::string_view prefix = rating_prefixes[slot];
            std::size_t n = prefix.copy(key.data(), prefix.size());
            if (v >= 10) {
                key[n++] = static_cast<char>('0' + v / 10);
            }
            key[n] = static_cast<char>('0' + v % 10);
        }
    }
    return keys;
}
constexpr std::array<slot_keys, rating_count> made_keys = make_keys();

// The prefixes as the rating table starts out: each slot's own, zero-padded, so that one
// comparison of eight bytes tells whether a rating still has it.
constexpr rating_table own_prefixes = make_rating_table();

}  // namespace

const char* compose_rating_key(std::string_view prefix, std::int32_t value,
                               rating_key_buffer& key) {
    const std::size_t length = prefix.size() < 7 ? prefix.size() : 7;
    std::memcpy(key.data(), prefix.data(), length);
    format_decimal(value, key.data() + length);
    return key.data();
}

const char* rating_key(std::size_t slot, const rating& r, rating_key_buffer& key) {
    if (slot < rating_count && r.value >= 0 && r.value < made_values &&
        std::bit_cast<std::uint64_t>(r.key_prefix) ==
            std::bit_cast<std::uint64_t>(own_prefixes[slot].key_prefix)) {
        return made_keys[slot][static_cast<std::size_t>(r.value)].data();
    }
    return compose_rating_key(r.key_prefix.data(), r.value, key);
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
