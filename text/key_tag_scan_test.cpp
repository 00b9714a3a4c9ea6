#include "text/key_tag_scan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string name_of(tag_scan_form form) {
    constexpr const char* names[] = {"plain", "SSE2", "AVX2"};
    return names[form];
}

// What every form must find, worked out one slot at a time.
struct expected_scan {
    tag_bitmap bits{};
    int result = no_agreeing_tag;
};

// The tags of every slot, as a test sets them out.
using slot_tags = std::vector<std::uint16_t>;

key_tag_array tag_array_of(const slot_tags& tags) {
    key_tag_array array;
    for (std::size_t slot = 0; slot < tag_slots; ++slot) {
        set_key_tag(array, slot, tags[slot]);
    }
    return array;
}

expected_scan scan_slowly(const slot_tags& tags, std::size_t count, std::uint16_t tag) {
    expected_scan expected;
    int agreeing = 0;
    for (std::size_t slot = 0; slot < count; ++slot) {
        if (tags[slot] == tag) {
            expected.bits[slot / tag_word_bits] |= std::uint64_t{1} << (slot % tag_word_bits);
            expected.result = static_cast<int>(slot);
            ++agreeing;
        }
    }
    if (agreeing > 1) {
        expected.result = several_agreeing_tags;
    }
    return expected;
}

// Runs every form this processor has on the tags and holds it to the slow scan. The words
// past the count's are filled with a marker that a form must leave alone. The slots from the
// count on hold the unused tag, as a loaded table's do.
void check_every_form(const slot_tags& tags, std::size_t count, std::uint16_t tag,
                      const std::string& row) {
    ASSERT_EQ(tags.size(), tag_slots) << row << ": the fixture";
    for (std::size_t slot = count; slot < tags.size(); ++slot) {
        EXPECT_EQ(tags[slot], unused_slot_tag) << row << ": the fixture, at " << slot;
    }
    const expected_scan expected = scan_slowly(tags, count, tag);
    const key_tag_array array = tag_array_of(tags);
    for (const tag_scan_form form : every_tag_scan_form) {
        if (!tag_scan_available(form)) {
            continue;
        }
        tag_bitmap bits;
        bits.fill(0x5a5a5a5a5a5a5a5au);
        const int result = tag_scan_of(form)(array, count, tag, bits);
        const std::string where = name_of(form) + ", " + row;
        ASSERT_EQ(result, expected.result) << where;
        for (std::size_t w = 0; w < tag_words; ++w) {
            const std::uint64_t wanted =
                w < tag_words_for(count) ? expected.bits[w] : 0x5a5a5a5a5a5a5a5au;
            ASSERT_EQ(bits[w], wanted) << where << ", word " << w;
        }
    }
}

TEST(KeyTagScan, PlainAndTheBestFormAreAlwaysThere) {
    EXPECT_TRUE(tag_scan_available(scan_plain));
    EXPECT_TRUE(tag_scan_available(best_tag_scan_form()));
    for (const tag_scan_form form : every_tag_scan_form) {
        std::cout << "[          ] " << name_of(form)
                  << (tag_scan_available(form) ? ": tested" : ": not on this processor") << '\n';
    }
}

TEST(KeyTagScan, AgreeingTagsAtEveryPlaceThatCanGoWrong) {
    // Slots at the edges of eight-tag words, of groups, of vector loads and of bitmap words, and
    // the last slot of each count; among other tags that agree with the wanted one in its high
    // byte, in its low byte, or in neither.
    constexpr std::uint16_t wanted = 0x1709;
    constexpr std::uint16_t others[] = {0x1707, 0x0909, 0x0507};
    for (const std::uint16_t other : others) {
        for (const std::size_t count :
             {1u,  2u,   4u,   5u,   8u,   9u,   31u,  32u,  33u,  63u, 64u,
              65u, 127u, 128u, 129u, 200u, 216u, 256u, 257u, 298u, 300u}) {
            for (const std::size_t at :
                 {0u,  3u,  4u,   7u,   8u,   15u,  16u,  31u,  32u,  63u,
                  64u, 65u, 127u, 128u, 191u, 192u, 255u, 256u, 297u, 299u}) {
                slot_tags tags(tag_slots, other);
                if (at < count) {
                    tags[at] = wanted;
                }
                for (std::size_t slot = count; slot < tags.size(); ++slot) {
                    tags[slot] = unused_slot_tag;
                }
                const std::string row = "other " + std::to_string(other) + ", count " +
                                        std::to_string(count) + ", at " + std::to_string(at);
                check_every_form(tags, count, wanted, row);
                tags[count - 1] = wanted;  // a second one, or the only one
                check_every_form(tags, count, wanted, row + " and the last");
            }
        }
    }
}

TEST(KeyTagScan, RandomTablesAgreeWithTheSlowScan) {
    // Tags from a small range, so that none, one and several agree in turn; the high bit set
    // in half of them, which a signed comparison would get wrong; never the unused tag.
    std::mt19937 random(20261220);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t count = 1 + random() % line_slots;
        const auto base = static_cast<std::uint16_t>(round % 2 == 0 ? 0 : 0x8000);
        const std::uint16_t spread = round % 3 == 0 ? 4 : 600;
        slot_tags tags(tag_slots, unused_slot_tag);
        for (std::size_t slot = 0; slot < count; ++slot) {
            tags[slot] = static_cast<std::uint16_t>(base + 1 + random() % spread);
        }
        const auto tag = static_cast<std::uint16_t>(base + 1 + random() % spread);
        check_every_form(tags, count, tag, "round " + std::to_string(round));
    }
}

}  // namespace
