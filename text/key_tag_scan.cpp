#include "text/key_tag_scan.hpp"

#include <bit>
#include <cstring>

// With SSE2 (every x86-64) the tags are compared sixteen to a vector instruction, and
// thirty-two where the processor has AVX2 and the C library says so; AVX2 is asked of the
// compiler only in the functions that use it. Elsewhere, and wherever KAVLOR_PORTABLE_SCAN
// asks for it so that this form is built and tested, plain code compares them.
#if defined(__SSE2__) && !defined(KAVLOR_PORTABLE_SCAN)
#define KAVLOR_VECTOR_SCAN 1
#include <immintrin.h>
#ifdef __GLIBC__
// glibc has asked the processor at its own start; the compiler's own check would ask again,
// and every question is slow in a virtual machine. The header is written for C, whose _Bool
// clang's C++ does not take.
#ifdef __clang__
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#ifdef __clang__
#undef _Bool
#endif
#endif
#endif

namespace {

// Sums up the words of a scan as they are made: whether one tag agrees, several, or none, and
// where the last agreeing word's first one is, which is the only one when just one agrees.
// No branches: where the agreeing tag lies is random from one lookup to the next. No
// population count either, which processors without one would call the compiler's library
// for.
struct scan_tally {
    bool found = false;
    bool several = false;
    std::size_t slot = 0;

    // Counts the agreeing tags of `word`, whose bit 0 stands for slot `first`.
    void take(std::size_t first, std::uint64_t word) {
        const bool agrees = word != 0;
        several = several | ((word & (word - 1)) != 0) | (found & agrees);
        found = found | agrees;
        // With the top bit set the word is never zero, so that its first one is found without
        // a branch for the zero that processors without a count of trailing zeros would need;
        // and it is kept through a mask, which the compiler cannot turn into a branch as it
        // does a selection.
        const auto first_one = std::countr_zero(word | std::uint64_t{1} << 63);
        const std::size_t keep = std::size_t{0} - static_cast<std::size_t>(agrees);
        slot = ((first + static_cast<std::size_t>(first_one)) & keep) | (slot & ~keep);
    }
    int result() const {
        if (several) {
            return several_agreeing_tags;
        }
        return found ? static_cast<int>(slot) : no_agreeing_tag;
    }
};

// Eight bytes of tags to a 64-bit word, compared at once in plain arithmetic, which every
// processor has.
constexpr std::uint64_t byte_ones = 0x0101010101010101u;
constexpr std::uint64_t byte_tops = 0x8080808080808080u;
constexpr std::uint64_t byte_rest = 0x7f7f7f7f7f7f7f7fu;

// The eight bytes from `from` on, the first in the lowest bits: one load where the processor
// keeps the lowest byte first.
inline std::uint64_t eight_bytes(const std::uint8_t* from) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, from, sizeof word);
    } else {
        for (std::size_t i = 0; i < 8; ++i) {
            word |= std::uint64_t{from[i]} << (8 * i);
        }
    }
    return word;
}

// The top bit of every byte of `x` that is not zero, and nothing else. Exact in each byte:
// adding 0x7f to a byte's low seven bits carries into its top bit unless all of them are zero,
// and never into the next byte.
constexpr std::uint64_t nonzero_bytes(std::uint64_t x) {
    return (((x & byte_rest) + byte_rest) | x) & byte_tops;
}

// The agreeing tags among the eight from `slot` on, a bit each in slot order; `high` and
// `low` hold the tag's two bytes in every byte. The multiplication moves the top bit of byte j,
// shifted to bit 8j, on to bit 56 + j; its copies and those of the other bytes all land on bits
// of their own, so that no two add up and carry.
inline std::uint64_t eight_agreeing(const key_tag_array& tags, std::size_t slot, std::uint64_t high,
                                    std::uint64_t low) {
    const std::uint64_t x =
        (eight_bytes(&tags.high[slot]) ^ high) | (eight_bytes(&tags.low[slot]) ^ low);
    const std::uint64_t agreeing = ~nonzero_bytes(x) & byte_tops;
    return (agreeing >> 7) * 0x0102040810204080u >> 56;
}

// The tags are looked at in groups of 32, half a bitmap word: first only whether a group
// holds a tag whose high byte agrees, which few do, and then which tags of those groups agree
// in both bytes.
constexpr std::size_t tag_group = 32;
static_assert(tag_slots / tag_group <= 32);

int word_agreeing_tags(const key_tag_array& tags, std::size_t count, std::uint16_t tag,
                       tag_bitmap& bits) {
    const std::uint64_t high = (tag >> 8) * byte_ones;
    const std::uint64_t low = (tag & 0xffu) * byte_ones;
    std::uint32_t candidate_groups = 0;
    for (std::size_t g = 0; g * tag_group < count; ++g) {
        bits[g * tag_group / tag_word_bits] = 0;  // before any group of the word adds to it
        std::uint64_t nonzero = byte_tops;
        for (std::size_t k = 0; k < tag_group; k += 8) {
            nonzero &= nonzero_bytes(eight_bytes(&tags.high[g * tag_group + k]) ^ high);
        }
        candidate_groups |= std::uint32_t{nonzero != byte_tops} << g;
    }
    scan_tally tally;
    for (std::uint32_t left = candidate_groups; left != 0; left &= left - 1) {
        const std::size_t first = static_cast<std::size_t>(std::countr_zero(left)) * tag_group;
        std::uint64_t agreeing = 0;
        for (std::size_t k = 0; k < tag_group; k += 8) {
            agreeing |= eight_agreeing(tags, first + k, high, low) << k;
        }
        bits[first / tag_word_bits] |= agreeing << (first % tag_word_bits);
        tally.take(first, agreeing);
    }
    return tally.result();
}

#ifdef KAVLOR_VECTOR_SCAN
// The same for the AVX2 form, whose processors also count bits in one instruction: fewer
// instructions a word, and the count tells one from several.
struct counted_tally {
    std::uint64_t agreeing = 0;
    std::size_t slot = 0;

    __attribute__((target("popcnt,bmi"))) void take(std::size_t first, std::uint64_t word) {
        agreeing += static_cast<std::uint64_t>(std::popcount(word));
        const std::size_t at = first + static_cast<std::size_t>(std::countr_zero(word));
        slot = word != 0 ? at : slot;
    }
    int result() const {
        if (agreeing == 1) {
            return static_cast<int>(slot);
        }
        return agreeing == 0 ? no_agreeing_tag : several_agreeing_tags;
    }
};

// The mask of the 16 tags from `slot` on, a bit each, in slot order.
std::uint64_t sse2_sixteen(const key_tag_array& tags, std::size_t slot, __m128i high, __m128i low) {
    const __m128i high_agree =
        _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(&tags.high[slot])), high);
    const __m128i low_agree =
        _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(&tags.low[slot])), low);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(high_agree, low_agree)));
}

int sse2_agreeing_tags(const key_tag_array& tags, std::size_t count, std::uint16_t tag,
                       tag_bitmap& bits) {
    scan_tally tally;
    const __m128i high = _mm_set1_epi8(static_cast<char>(tag >> 8));
    const __m128i low = _mm_set1_epi8(static_cast<char>(tag));
    for (std::size_t first = 0; first < count; first += tag_word_bits) {
        const std::uint64_t word = sse2_sixteen(tags, first, high, low) |
                                   sse2_sixteen(tags, first + 16, high, low) << 16 |
                                   sse2_sixteen(tags, first + 32, high, low) << 32 |
                                   sse2_sixteen(tags, first + 48, high, low) << 48;
        bits[first / tag_word_bits] = word;
        tally.take(first, word);
    }
    return tally.result();
}

// The mask of the 32 tags from `slot` on, a bit each, in slot order.
__attribute__((target("avx2"))) std::uint64_t avx2_thirty_two(const key_tag_array& tags,
                                                              std::size_t slot, __m256i high,
                                                              __m256i low) {
    const __m256i high_agree = _mm256_cmpeq_epi8(
        _mm256_load_si256(reinterpret_cast<const __m256i*>(&tags.high[slot])), high);
    const __m256i low_agree = _mm256_cmpeq_epi8(
        _mm256_load_si256(reinterpret_cast<const __m256i*>(&tags.low[slot])), low);
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(high_agree, low_agree)));
}

__attribute__((target("avx2,popcnt,bmi"))) int avx2_agreeing_tags(const key_tag_array& tags,
                                                                  std::size_t count,
                                                                  std::uint16_t tag,
                                                                  tag_bitmap& bits) {
    counted_tally tally;
    const __m256i high = _mm256_set1_epi8(static_cast<char>(tag >> 8));
    const __m256i low = _mm256_set1_epi8(static_cast<char>(tag));
    for (std::size_t first = 0; first < count; first += tag_word_bits) {
        const std::uint64_t word = avx2_thirty_two(tags, first, high, low) |
                                   avx2_thirty_two(tags, first + 32, high, low) << 32;
        bits[first / tag_word_bits] = word;
        tally.take(first, word);
    }
    return tally.result();
}

#endif

}  // namespace

bool tag_scan_available(tag_scan_form form) {
    switch (form) {
        case scan_plain:
            return true;
#ifdef KAVLOR_VECTOR_SCAN
        case scan_sse2:
            return true;
#ifdef __GLIBC__
        case scan_avx2:
            return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT) &&
                   CPU_FEATURE_ACTIVE(BMI1);
#endif
#endif
        default:
            return false;
    }
}

tag_scan_form best_tag_scan_form() {
    for (const tag_scan_form form : {scan_avx2, scan_sse2}) {
        if (tag_scan_available(form)) {
            return form;
        }
    }
    return scan_plain;
}

tag_scan_function tag_scan_of(tag_scan_form form) {
    switch (form) {
#ifdef KAVLOR_VECTOR_SCAN
        case scan_avx2:
            return avx2_agreeing_tags;
        case scan_sse2:
            return sse2_agreeing_tags;
#endif
        default:
            return word_agreeing_tags;
    }
}
