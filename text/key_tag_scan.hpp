// The one part of a lookup that reads every entry: finding the entries whose key tag is the
// looked-up key's, many tags to one instruction where the processor can.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/text_lines.hpp"

// Bit i % 64 of word i / 64 stands for entry slot i.
constexpr std::size_t tag_word_bits = 64;
constexpr std::size_t tag_words = (line_slots + tag_word_bits - 1) / tag_word_bits;
using tag_bitmap = std::array<std::uint64_t, tag_words>;

// Room for whole words of tags, so that no form reads past the end.
constexpr std::size_t tag_slots = tag_words * tag_word_bits;

// The sixteen-bit tag of each slot, kept as its two bytes in two rows: the high bytes side by
// side, so that a 64-bit word holds eight of them, and the low bytes likewise. Aligned, so that
// no vector load spans two cache lines.
struct key_tag_array {
    alignas(64) std::array<std::uint8_t, tag_slots> high{};
    alignas(64) std::array<std::uint8_t, tag_slots> low{};
};

// Sets the tag of `slot` (below tag_slots).
inline void set_key_tag(key_tag_array& tags, std::size_t slot, std::uint16_t tag) {
    tags.high[slot] = static_cast<std::uint8_t>(tag >> 8);
    tags.low[slot] = static_cast<std::uint8_t>(tag);
}

// The ways of comparing: plain code, which every processor runs; SSE2, which every x86-64
// has; AVX2, which many have.
enum tag_scan_form { scan_plain, scan_sse2, scan_avx2 };
inline constexpr tag_scan_form every_tag_scan_form[] = {scan_plain, scan_sse2, scan_avx2};

// Whether this build and this processor can compare in `form`.
bool tag_scan_available(tag_scan_form form);

// The widest form that tag_scan_available allows.
tag_scan_form best_tag_scan_form();

// The number of bitmap words that `count` slots take.
constexpr std::size_t tag_words_for(std::size_t count) {
    return (count + tag_word_bits - 1) / tag_word_bits;
}

// What a scan found, besides the bitmap.
constexpr int no_agreeing_tag = -1;
constexpr int several_agreeing_tags = -2;

// No key has this tag: the slots behind the last entry hold it, so that a scan of whole words
// needs no mask for them.
constexpr std::uint16_t unused_slot_tag = 0;

// Each form sets the words 0 .. tag_words_for(count) - 1 of `bits`: the bit of slot i is set
// when the tag of slot i is `tag`, which must not be unused_slot_tag, for every slot below `count`
// (1 to line_slots); the slots from `count` to the end of its word must hold
// unused_slot_tag. Later words are left as they are.
// Returns the slot of the one agreeing tag when there is exactly one (the usual case, which
// then needs no look at the bitmap), no_agreeing_tag when none agrees, and
// several_agreeing_tags otherwise.
using tag_scan_function = int (*)(const key_tag_array& tags, std::size_t count, std::uint16_t tag,
                                  tag_bitmap& bits);

// Returns the function of `form`, which must be available.
tag_scan_function tag_scan_of(tag_scan_form form);
