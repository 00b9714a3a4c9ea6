// Every key the program looks up by name, made by the compiler: the fixed keys, the score key
// and each rating slot's prefix with each value the roll can give it. The string table is
// loaded with this list, and a string file is checked against exactly what the program asks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "profile/digits.hpp"
#include "profile/profile_state.hpp"
#include "text/fixed_keys.hpp"
#include "text/string_table.hpp"

// The values from low to high, both included.
struct value_range {
    std::int32_t low = 0;
    std::int32_t high = -1;  // empty
};

// The values one slot is looked up with, in up to two ranges. The score slot is looked up by
// its prefix alone and the tenths slot not at all, so both have no range.
struct slot_values {
    std::array<value_range, 2> ranges{};
    std::size_t range_count = 0;
};

// Indexed by rating_slot. In the alternative mode dv reaches only 2 to 15 and the other
// slots as below or not at all, so these ranges cover every mode.
constexpr std::array<slot_values, rating_count> make_looked_up_values() {
    std::array<slot_values, rating_count> values{};
    const slot_values scale = {{{{0, scale_top}}}, 1};
    for (rating_slot slot : {slot_dr, slot_al, slot_dv, slot_st, slot_ld, slot_re, slot_tl}) {
        values[slot] = scale;
    }
    // After equal dice, id is not looked up.
    values[slot_cd] = {{{{1, cd_id_sides}, {1 + equal_dice_mark, cd_id_sides + equal_dice_mark}}},
                       2};
    values[slot_id] = {{{{1, cd_id_sides}}}, 1};
    return values;
}
inline constexpr std::array<slot_values, rating_count> looked_up_values = make_looked_up_values();

// The highest value of any range.
constexpr std::int32_t highest_key_value = cd_id_sides + equal_dice_mark;

// The key of the score line: slot 0's prefix, never combined with a value.
inline constexpr std::string_view score_key = rating_prefixes[slot_score];

// The number of the score key among the known keys: the first after the fixed keys.
inline constexpr key_number key_score = fixed_key_count;

// The number of keys the report looks up: the score key and each value of each slot; 173.
constexpr std::size_t count_rating_keys() {
    std::size_t count = 1;
    for (const slot_values& values : looked_up_values) {
        for (std::size_t r = 0; r < values.range_count; ++r) {
            count += static_cast<std::size_t>(values.ranges[r].high - values.ranges[r].low + 1);
        }
    }
    return count;
}
inline constexpr std::size_t rating_key_count = count_rating_keys();

inline constexpr std::size_t known_key_count = fixed_key_count + rating_key_count;
static_assert(known_key_count <= known_key_slots);

// Calls visit(slot, value, number) for every key of a rating value, in the order of their
// numbers: slot by slot, each slot's values in rising order.
template <typename Visit>
constexpr void for_each_rating_value(Visit visit) {
    std::size_t number = key_score + 1;
    for (std::size_t slot = 0; slot < rating_count; ++slot) {
        const slot_values& values = looked_up_values[slot];
        for (std::size_t r = 0; r < values.range_count; ++r) {
            for (std::int32_t v = values.ranges[r].low; v <= values.ranges[r].high; ++v) {
                visit(static_cast<rating_slot>(slot), v, static_cast<key_number>(number++));
            }
        }
    }
}

constexpr std::array<key_name, known_key_count> make_known_keys() {
    std::array<key_name, known_key_count> keys{};
    for (std::size_t k = 0; k < fixed_key_count; ++k) {
        keys[k] = fixed_key_names[k];
    }
    score_key.copy(keys[key_score].data(), score_key.size());
    for_each_rating_value([&keys](rating_slot slot, std::int32_t value, key_number number) {
        key_name& name = keys[number];
        const std::size_t length = rating_prefixes[slot].copy(name.data(), name.size());
        char digits[decimal_buffer_size]{};
        const std::string_view text = format_decimal(value, digits);
        text.copy(name.data() + length, name.size() - 1 - length);
    });
    return keys;
}

// Every key the program looks up by name, at its number: the fixed keys in their order, the
// score key, then cd1..cd20, cd51..cd70, id1..id20, dr0..dr15, al0..al15, dv0..dv15, st0..st15,
// ld0..ld15, re0..re15, tl0..tl15. 179 keys.
inline constexpr std::array<key_name, known_key_count> known_keys = make_known_keys();

using key_numbers_by_value = std::array<key_number, highest_key_value + 1>;

constexpr std::array<key_numbers_by_value, rating_count> make_rating_key_numbers() {
    std::array<key_numbers_by_value, rating_count> numbers{};
    for (key_numbers_by_value& slot : numbers) {
        slot.fill(key_fallback);
    }
    for_each_rating_value([&numbers](rating_slot slot, std::int32_t value, key_number number) {
        numbers[slot][static_cast<std::size_t>(value)] = number;
    });
    return numbers;
}
inline constexpr std::array<key_numbers_by_value, rating_count> rating_key_numbers =
    make_rating_key_numbers();

// Returns the number of the key of `value` in table slot `slot` (dr7, dv0, cd51). A value
// that looked_up_values does not list for the slot, which no roll gives, gives the fallback
// key, which a key without an entry shows too. Inline: ten lookups a profile start here.
inline key_number rating_key(rating_slot slot, std::int32_t value) {
    if (static_cast<std::uint32_t>(value) > static_cast<std::uint32_t>(highest_key_value)) {
        return key_fallback;
    }
    return rating_key_numbers[slot][static_cast<std::size_t>(value)];
}
