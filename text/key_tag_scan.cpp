#include "text/key_tag_scan.hpp"

#include <bit>

// With SSE2 (every x86-64) the tags are compared eight to a vector instruction, sixteen where
// the processor has AVX2 and thirty-two where it has AVX-512; each of those is asked of the
// compiler only in the function that uses it. Elsewhere, and wherever KAVLOR_PORTABLE_SCAN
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
// Selections, not branches: where the agreeing tag lies is random from one lookup to the next.
// No population count either, which processors without one would call the compiler's library
// for.
struct scan_tally {
    bool found = false;
    bool several = false;
    std::size_t slot = 0;

    // Keeps the word of the slots from `first` on.
    void take(tag_bitmap& bits, std::size_t first, std::uint64_t word) {
        bits[first / tag_word_bits] = word;
        const bool agrees = word != 0;
        several = several | ((word & (word - 1)) != 0) | (found & agrees);
        found = found | agrees;
        const std::size_t at = first + static_cast<std::size_t>(std::countr_zero(word));
        slot = agrees ? at : slot;
    }
    int result() const {
        if (several) {
            return several_agreeing_tags;
        }
        return found ? static_cast<int>(slot) : no_agreeing_tag;
    }
};

// Four tags at a time with one branch for the four, as an agreeing tag is rare; measured
// against a branch per tag and a selection per tag, this is the fastest plain form.
int plain_agreeing_tags(const key_tag_array& tags, std::size_t count, std::uint16_t tag,
                        tag_bitmap& bits) {
    scan_tally tally;
    const auto agrees = [&tags, tag](std::size_t slot) {
        return static_cast<unsigned>(tags[slot] == tag);
    };
    for (std::size_t first = 0; first < count; first += tag_word_bits) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < tag_word_bits; i += 4) {
            const std::size_t slot = first + i;
            if ((agrees(slot) | agrees(slot + 1) | agrees(slot + 2) | agrees(slot + 3)) != 0) {
                for (std::size_t j = 0; j < 4; ++j) {
                    word |= std::uint64_t{agrees(slot + j)} << (i + j);
                }
            }
        }
        tally.take(bits, first, word);
    }
    return tally.result();
}

#ifdef KAVLOR_VECTOR_SCAN
// The same for the forms whose processors count bits in one instruction, with fewer
// instructions a word: the count tells one from several.
struct counted_tally {
    std::uint64_t agreeing = 0;
    std::size_t slot = 0;

    __attribute__((target("popcnt,bmi"))) void take(tag_bitmap& bits, std::size_t first,
                                                    std::uint64_t word) {
        bits[first / tag_word_bits] = word;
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

// The mask of the 16 tags from `from` on, a bit each, in slot order.
std::uint64_t sse2_sixteen(const std::uint16_t* from, __m128i wanted) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8));
    // Each agreeing tag is a lane of all ones, and packing keeps it so: a byte per tag.
    const __m128i bytes =
        _mm_packs_epi16(_mm_cmpeq_epi16(low, wanted), _mm_cmpeq_epi16(high, wanted));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
}

int sse2_agreeing_tags(const key_tag_array& tags, std::size_t count, std::uint16_t tag,
                       tag_bitmap& bits) {
    scan_tally tally;
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(tag));
    for (std::size_t first = 0; first < count; first += tag_word_bits) {
        const std::uint16_t* from = &tags[first];
        tally.take(bits, first,
                   sse2_sixteen(from, wanted) | sse2_sixteen(from + 16, wanted) << 16 |
                       sse2_sixteen(from + 32, wanted) << 32 |
                       sse2_sixteen(from + 48, wanted) << 48);
    }
    return tally.result();
}

// The mask of the 32 tags from `from` on, a bit each, in slot order.
__attribute__((target("avx2"))) std::uint64_t avx2_thirty_two(const std::uint16_t* from,
                                                              __m256i wanted) {
    const auto* lanes = reinterpret_cast<const __m256i*>(from);
    const __m256i low = _mm256_cmpeq_epi16(_mm256_loadu_si256(lanes), wanted);
    const __m256i high = _mm256_cmpeq_epi16(_mm256_loadu_si256(lanes + 1), wanted);
    // Packing works within each half of the register; the permutation puts the four
    // quarters back in slot order.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xd8);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

__attribute__((target("avx2,popcnt,bmi"))) int avx2_agreeing_tags(const key_tag_array& tags,
                                                                  std::size_t count,
                                                                  std::uint16_t tag,
                                                                  tag_bitmap& bits) {
    counted_tally tally;
    const __m256i wanted = _mm256_set1_epi16(static_cast<short>(tag));
    for (std::size_t first = 0; first < count; first += tag_word_bits) {
        const std::uint16_t* from = &tags[first];
        tally.take(bits, first,
                   avx2_thirty_two(from, wanted) | avx2_thirty_two(from + 32, wanted) << 32);
    }
    return tally.result();
}

__attribute__((target("avx512bw,popcnt,bmi"))) int avx512_agreeing_tags(const key_tag_array& tags,
                                                                        std::size_t count,
                                                                        std::uint16_t tag,
                                                                        tag_bitmap& bits) {
    counted_tally tally;
    const __m512i wanted = _mm512_set1_epi16(static_cast<short>(tag));
    for (std::size_t first = 0; first < count; first += tag_word_bits) {
        const std::uint16_t* from = &tags[first];
        const std::uint64_t low = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(from), wanted);
        const std::uint64_t high = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(from + 32), wanted);
        tally.take(bits, first, low | high << 32);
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
        case scan_avx512:
            return CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(POPCNT) &&
                   CPU_FEATURE_ACTIVE(BMI1);
#else
        case scan_avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                   __builtin_cpu_supports("bmi");
        case scan_avx512:
            return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt") &&
                   __builtin_cpu_supports("bmi");
#endif
#endif
        default:
            return false;
    }
}

tag_scan_form best_tag_scan_form() {
    for (const tag_scan_form form : {scan_avx512, scan_avx2, scan_sse2}) {
        if (tag_scan_available(form)) {
            return form;
        }
    }
    return scan_plain;
}

tag_scan_function tag_scan_of(tag_scan_form form) {
    switch (form) {
#ifdef KAVLOR_VECTOR_SCAN
        case scan_avx512:
            return avx512_agreeing_tags;
        case scan_avx2:
            return avx2_agreeing_tags;
        case scan_sse2:
            return sse2_agreeing_tags;
#endif
        default:
            return plain_agreeing_tags;
    }
}
