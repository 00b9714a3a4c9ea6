/*
 * Fills made_keys at compile time, in the layout that rating_key's index arithmetic expects. Both
 * start a slot at first_key_of_slot and walk its ranges in order, so changing the order on one
 * side alone would make lookups return other keys.
 */
#include "profile/rating_keys.hpp"

#include "profile/digits.hpp"

namespace {

// The key of `prefix` followed by `digits`.
constexpr made_key make_key(std::string_view prefix, const char* digits) {
    made_key key;
    std::size_t length = prefix.copy(key.text.data(), prefix.size());
    for (; *digits != '\0'; ++digits) {
        key.text[length++] = *digits;
    }
    // Taken only once the digits are in, since both derive from the whole text. The zero-filled
    // array supplies the terminator.
    key.head = key_head(key.text.data());
    key.tag = key_tag(key.head);
    return key;
}

constexpr std::array<made_key, rating_key_count> make_keys() {
    std::array<made_key, rating_key_count> keys{};
    keys[0] = make_key(score_key, "");
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        // Score and tenths have no ranges, so cd1 lands at 1, cd51 at 21 and id1 at 41.
        std::size_t at = first_key_of_slot[slot];
        const slot_values& values = looked_up_values[slot];
        for (std::size_t r = 0; r < values.range_count; ++r) {
            for (std::int32_t v = values.ranges[r].low; v <= values.ranges[r].high; ++v) {
                char digits[decimal_buffer_size]{};
                keys[at++] = make_key(rating_prefixes[slot], format_decimal(v, digits));
            }
        }
    }
    return keys;
}

}  // namespace

constexpr std::array<made_key, rating_key_count> made_keys = make_keys();

void for_each_rating_key(void (*visit)(const char* key, void* context), void* context) {
    for (const made_key& key : made_keys) {
        visit(key.text.data(), context);
    }
}
