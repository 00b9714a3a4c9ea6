#include "text/string_table.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "text/fixed_keys.hpp"
#include "text/missing_keys.hpp"
#include "text/output_channel.hpp"

string_table loaded_table;

namespace {

// Records every line that starts with a colon and holds a second one as an entry: the key
// runs up to that colon, which becomes its terminator, and the text is the rest.
void collect_entries() {
    loaded_table.entry_count = 0;
    for (std::int32_t i = 0; i < loaded_table.line_count; ++i) {
        char* line = loaded_table.line_table[static_cast<std::size_t>(i)];
        if (line[0] != ':') {
            continue;
        }
        char* colon = std::strchr(line + 1, ':');
        if (colon == nullptr) {
            continue;
        }
        *colon = '\0';
        const auto slot = static_cast<std::size_t>(loaded_table.entry_count++);
        string_entry& entry = loaded_table.entries[slot];
        entry.head = key_head(line + 1);
        entry.key = line + 1;
        entry.text = colon + 1;
        // The text ends at the NUL that replaced its line break, or at a NUL of the file.
        entry.text_length = std::strlen(colon + 1);
        set_key_tag(loaded_table.index.key_tags, slot, key_tag(entry.head));
    }
    for (auto slot = static_cast<std::size_t>(loaded_table.entry_count); slot < tag_slots; ++slot) {
        set_key_tag(loaded_table.index.key_tags, slot, unused_slot_tag);
    }
}

// Whether entry `slot` has exactly the key `key`. The head holds the whole of a key shorter
// than eight bytes, terminator included; beyond that, the rest of the two keys decides.
bool key_matches(std::size_t slot, const lookup_key& key) {
    if (loaded_table.entries[slot].head != key.head) {
        return false;
    }
    if ((key.head >> 56) == 0) {
        return true;
    }
    return std::strcmp(loaded_table.entries[slot].key + 8, key.text + 8) == 0;
}

using text_writer = void (*)(std::string_view);

// Hands the text of entry `slot` to `write`.
template <typename Writer>
void write_entry(std::size_t slot, const Writer& write) {
    const string_entry& entry = loaded_table.entries[slot];
    write(std::string_view(entry.text, entry.text_length));
}

// Where the scan puts its result: a local array would cost every lookup the stack
// protector's check.
tag_bitmap candidates;

// Hands the text of every entry whose key is exactly `key` to `write`, in file order; returns
// how many there were. Every entry is looked at: its tag among all the tags, and the few
// whose tags agree more closely. Inline into each lookup: a call more would cost each of a
// profile's ten.
template <typename Writer>
[[gnu::always_inline]] inline int write_matches(const lookup_key& key, Writer write) {
    const auto count = static_cast<std::size_t>(loaded_table.entry_count);
    if (count == 0) {
        return 0;
    }
    const int found =
        loaded_table.index.scan(loaded_table.index.key_tags, count, key.tag, candidates);
    if (found == no_agreeing_tag) {
        return 0;
    }
    if (found >= 0) {
        const auto slot = static_cast<std::size_t>(found);
        if (!key_matches(slot, key)) {
            return 0;
        }
        write_entry(slot, write);
        return 1;
    }
    int written = 0;
    for (std::size_t w = 0; w < tag_words_for(count); ++w) {
        for (std::uint64_t bits = candidates[w]; bits != 0; bits &= bits - 1) {
            const std::size_t slot =
                w * tag_word_bits + static_cast<std::size_t>(std::countr_zero(bits));
            if (key_matches(slot, key)) {
                write_entry(slot, write);
                ++written;
            }
        }
    }
    return written;
}

// Writes the fallback in the place of `missed`, the key without an entry, and notes that key
// (none for a help topic, whose lack is the user's typo, not the file's).
void show_fallback(const char* missed, text_writer write) {
    if (missed != nullptr) {
        note_missing_key(missed);
    }
    // Static, so that no lookup pays a stack check for a key on its frame.
    static constexpr lookup_key fallback = make_lookup_key(key_fallback);
    if (write_matches(fallback, write) == 0) {
        out_line("Error: String not Found");
    }
}

}  // namespace

int load_string_table(const char* path) {
    loaded_table.entry_count = 0;
    loaded_table.path[0] = '\0';
    loaded_table.file = read_text_lines(path, loaded_table.text_buffer, loaded_table.line_table);
    loaded_table.line_count = loaded_table.file.code;
    if (loaded_table.line_count <= 0) {
        return 0;
    }
    collect_entries();
    loaded_table.index.scan = tag_scan_of(best_tag_scan_form());
    // The file opened, so its path is shorter than PATH_MAX and fits.
    const std::size_t length = std::min(std::strlen(path), loaded_table.path.size() - 1);
    std::memcpy(loaded_table.path.data(), path, length);
    loaded_table.path[length] = '\0';
    return 1;
}

void release_string_table() {
    forget_missing_keys();
    loaded_table.text_buffer.reset();
    loaded_table.path[0] = '\0';
    loaded_table.entry_count = 0;
    loaded_table.line_count = 0;
    loaded_table.file = {};
}

// Every text lies in the table's buffer, whose slack lets it be copied in whole blocks.
static_assert(buffer_slack >= table_line_reach);

void show_string(const lookup_key& key) {
    if (write_matches(key, out_table_line) == 0) {
        show_fallback(key.text, out_table_line);
    }
}

void show_string_format(const lookup_key& key, const char* argument) {
    // A text is NUL-terminated where its view ends, so it serves as the format as it stands.
    auto write = [argument](std::string_view text) { out_format(text.data(), argument); };
    if (write_matches(key, write) == 0) {
        show_fallback(key.text, out_table_line);
    }
}

void show_string(const char* key) {
    show_string(make_lookup_key(key));
}

void show_string_format(const char* key, const char* argument) {
    show_string_format(make_lookup_key(key), argument);
}

void show_help(const char* topic) {
    int written = 0;
    for (std::int32_t i = 0; i < loaded_table.entry_count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (std::strncmp(loaded_table.entries[slot].key, topic, 2) == 0) {
            write_entry(slot, out_table_line);
            ++written;
        }
    }
    if (written == 0) {
        // Only the help page of -h without a topic is one the file must have.
        show_fallback(std::strncmp(topic, key_help, 2) == 0 ? key_help : nullptr, out_table_line);
    }
}
