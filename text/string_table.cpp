#include "text/string_table.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "text/fixed_keys.hpp"
#include "text/missing_keys.hpp"
#include "text/output_channel.hpp"

// With SSE2 (every x86-64) a lookup compares sixteen key tags at a time in a vector register.
// Elsewhere, and wherever KAVLOR_PORTABLE_SCAN asks for it so that this form is built and
// tested, it compares the key heads in plain code.
#if defined(__SSE2__) && !defined(KAVLOR_PORTABLE_SCAN)
#define KAVLOR_SSE2_SCAN 1
#include <emmintrin.h>
#endif

string_table strings;

namespace {

// The head of the first four bytes of a key, zero-padded behind its terminator. Each byte is
// read only when the one before it is no terminator, without a loop: every lookup pays it.
constexpr std::uint32_t key_head(const char* key) {
    const auto byte = [](char ch) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(ch));
    };
    const std::uint32_t b0 = byte(key[0]);
    const std::uint32_t b1 = b0 != 0 ? byte(key[1]) : 0;
    const std::uint32_t b2 = b1 != 0 ? byte(key[2]) : 0;
    const std::uint32_t b3 = b2 != 0 ? byte(key[3]) : 0;
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

// The tag of a head: its top byte after a multiplication that lets every byte of the head
// reach it, so keys that differ only in a digit (dr7, dr8) get different tags.
constexpr std::uint8_t key_tag(std::uint32_t head) {
    return static_cast<std::uint8_t>((head * 0x9e3779b1u) >> 24);
}

// Records every line that starts with a colon and holds a second one as an entry: the key
// runs up to that colon, which becomes its terminator, and the text is the rest.
void collect_entries() {
    strings.entry_count = 0;
    for (std::int32_t i = 0; i < strings.line_count; ++i) {
        char* line = strings.line_table[static_cast<std::size_t>(i)];
        if (line[0] != ':') {
            continue;
        }
        char* colon = std::strchr(line + 1, ':');
        if (colon == nullptr) {
            continue;
        }
        *colon = '\0';
        const auto slot = static_cast<std::size_t>(strings.entry_count++);
        strings.entries[slot] = {line + 1, colon + 1};
        lookup_index& index = strings.index;
        index.key_heads[slot] = key_head(line + 1);
        index.key_tags[slot] = key_tag(index.key_heads[slot]);
        // The text ends at the NUL that replaced its line break, or at a NUL of the file.
        index.text_lengths[slot] = static_cast<std::uint32_t>(std::strlen(colon + 1));
    }
}

#ifdef KAVLOR_SSE2_SCAN
// Bit i is set when tags[i] is the tag in every lane of `wanted`, for 16 tags.
std::uint64_t agreeing_sixteen(const std::uint8_t* tags, __m128i wanted) {
    const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tags));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, wanted)));
}

// Bit i is set when tags[i] is `tag`, for the tag_block tags from `tags` on. Every tag of the
// block is compared, without an early exit or a branch: four vector compares of sixteen tags.
inline std::uint64_t agreeing_tags(const std::uint8_t* tags, std::uint8_t tag) {
    static_assert(tag_block == 64, "four groups of sixteen tags");
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(tag));
    return agreeing_sixteen(tags, wanted) | agreeing_sixteen(tags + 16, wanted) << 16 |
           agreeing_sixteen(tags + 32, wanted) << 32 | agreeing_sixteen(tags + 48, wanted) << 48;
}
#endif

// Whether entry `slot` has exactly the key `key`, whose head is `head`. The head holds the
// whole of a key shorter than four bytes, terminator included; beyond that, the rest of the
// two keys decides.
bool key_matches(std::size_t slot, const char* key, std::uint32_t head) {
    if (strings.index.key_heads[slot] != head) {
        return false;
    }
    if ((head >> 24) == 0) {
        return true;
    }
    // The rest is mostly empty or a byte or two (dr12, cd51): not worth a call of strcmp.
    const char* rest = strings.entries[slot].key + 4;
    const char* wanted = key + 4;
    while (*rest != '\0' && *rest == *wanted) {
        ++rest;
        ++wanted;
    }
    return *rest == *wanted;
}

using text_writer = void (*)(std::string_view);

// Hands the text of entry `slot` to `write` when its key is exactly `key`, with head `head`;
// returns 1 when it did, 0 otherwise.
template <typename Writer>
int write_if_match(std::size_t slot, const char* key, std::uint32_t head, Writer& write) {
    if (!key_matches(slot, key, head)) {
        return 0;
    }
    write(std::string_view(strings.entries[slot].text, strings.index.text_lengths[slot]));
    return 1;
}

#ifdef KAVLOR_SSE2_SCAN
// Hands the text of every entry whose key is exactly `key`, with head `head`, to `write`, in
// file order; returns how many there were. Every entry is looked at: its tag among the tags
// of its block, and the few whose tags agree more closely.
template <typename Writer>
int write_matches(const char* key, std::uint32_t head, Writer write) {
    const std::uint8_t tag = key_tag(head);
    const auto count = static_cast<std::size_t>(strings.entry_count);
    int written = 0;
    for (std::size_t block = 0; block < count; block += tag_block) {
        std::uint64_t bits = agreeing_tags(&strings.index.key_tags[block], tag);
        if (count - block < tag_block) {
            bits &= (std::uint64_t{1} << (count - block)) - 1;  // slots past the last entry
        }
        for (; bits != 0; bits &= bits - 1) {
            const std::size_t slot = block + static_cast<std::size_t>(std::countr_zero(bits));
            written += write_if_match(slot, key, head, write);
        }
    }
    return written;
}
#else
// Hands the text of every entry whose key is exactly `key`, with head `head`, to `write`, in
// file order; returns how many there were. Every entry is looked at: the heads of four
// entries at a time, with one branch for the four, as a match is rare; the four one by one
// only where a head agrees. Measured against one branch per entry and against tags
// compared four at a time inside a 64-bit word, this is the fastest plain form.
template <typename Writer>
int write_matches(const char* key, std::uint32_t head, Writer write) {
    const auto count = static_cast<std::size_t>(strings.entry_count);
    const std::uint32_t* heads = strings.index.key_heads.data();
    const auto agrees = [heads, head](std::size_t slot) {
        return static_cast<unsigned>(heads[slot] == head);
    };
    int written = 0;
    std::size_t slot = 0;
    for (; slot + 4 <= count; slot += 4) {
        if ((agrees(slot) | agrees(slot + 1) | agrees(slot + 2) | agrees(slot + 3)) != 0) {
            for (std::size_t i = slot; i < slot + 4; ++i) {
                written += write_if_match(i, key, head, write);
            }
        }
    }
    for (; slot < count; ++slot) {
        written += write_if_match(slot, key, head, write);
    }
    return written;
}
#endif

template <typename Writer>
int write_matches(const char* key, Writer write) {
    return write_matches(key, key_head(key), write);
}

// Writes the fallback in the place of `missed`, the key without an entry, and notes that key
// (none for a help topic, whose lack is the user's typo, not the file's).
void show_fallback(const char* missed, text_writer write) {
    if (missed != nullptr) {
        note_missing_key(missed);
    }
    constexpr std::uint32_t fallback_head = key_head(key_fallback);
    if (write_matches(key_fallback, fallback_head, write) == 0) {
        out_line("Error: String not Found");
    }
}

}  // namespace

bool fill_string_table(const char* path) {
    strings.entry_count = 0;
    strings.path[0] = '\0';
    strings.file = read_text_lines(path, strings.text_buffer, strings.line_table);
    strings.line_count = strings.file.code;
    if (strings.line_count <= 0) {
        return false;
    }
    collect_entries();
    // The file opened, so its path is shorter than PATH_MAX and fits.
    const std::size_t length = std::min(std::strlen(path), strings.path.size() - 1);
    std::memcpy(strings.path.data(), path, length);
    strings.path[length] = '\0';
    return true;
}

int load_string_table(const char* path) {
    return fill_string_table(path) ? 1 : 0;
}

int load_string_table() {
    return load_string_table(string_file_name);
}

void release_string_table() {
    forget_missing_keys();
    strings.text_buffer.reset();
    strings.path[0] = '\0';
    strings.entry_count = 0;
    strings.line_count = 0;
    strings.file = {};
}

void show_string(const char* key) {
    if (write_matches(key, out_line) == 0) {
        show_fallback(key, out_line);
    }
}

void show_string_format(const char* key, const char* argument) {
    // A text is NUL-terminated where its view ends, so it serves as the format as it stands.
    auto write = [argument](std::string_view text) { out_format(text.data(), argument); };
    if (write_matches(key, write) == 0) {
        show_fallback(key, out_line);
    }
}

void show_help(const char* topic) {
    int written = 0;
    for (std::int32_t i = 0; i < strings.entry_count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (std::strncmp(strings.entries[slot].key, topic, 2) == 0) {
            out_line(
                std::string_view(strings.entries[slot].text, strings.index.text_lengths[slot]));
            ++written;
        }
    }
    if (written == 0) {
        // Only the help page of -h without a topic is one the file must have.
        show_fallback(std::strncmp(topic, key_help, 2) == 0 ? key_help : nullptr, out_line);
    }
}
