#include "text/string_table.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/output_channel.hpp"

string_table loaded_table;

namespace {

// Records every line that starts with a colon and holds a second one as an entry: the key
// runs up to that colon, which becomes its terminator, and the text is the rest.
void collect_entries() {
    loaded_table.entry_count = 0;
    for (std::int32_t i = 0; i < loaded_table.file.code; ++i) {
        char* line = loaded_table.line_table[static_cast<std::size_t>(i)];
        if (line[0] != ':') {
            continue;
        }
        char* colon = std::strchr(line + 1, ':');
        if (colon == nullptr) {
            continue;
        }
        *colon = '\0';
        // The text ends at the NUL that replaced its line break, or at a NUL of the file.
        loaded_table.entries[static_cast<std::size_t>(loaded_table.entry_count++)] = {
            line + 1, colon + 1, std::strlen(colon + 1)};
    }
}

// A key's first eight bytes as one number, zeros from its terminator on. Every known key is
// shorter than eight bytes, so for one of those the number is the whole key; a key whose
// eighth byte is not zero is none of them. Each byte is read only when the one before it is
// no terminator.
std::uint64_t first_eight_bytes(const char* key) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8 && key[i] != '\0'; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
    }
    return word;
}

constexpr std::uint64_t eighth_byte = std::uint64_t{0xFF} << 56;

// Finds the known key of every entry, and lays out the texts of each known key in file order.
void resolve_known_keys(std::span<const key_name> names) {
    known_key_texts& known = loaded_table.known;
    known.names = names;
    known.resolved = std::min(names.size(), known_key_slots);
    const std::size_t count = known.resolved;
    // The known keys in the order of their bytes, so that an entry's key is found by halving.
    std::array<std::pair<std::uint64_t, key_number>, known_key_slots> by_bytes{};
    for (std::size_t k = 0; k < count; ++k) {
        by_bytes[k] = {first_eight_bytes(names[k].data()), static_cast<key_number>(k)};
    }
    const auto sorted_end = by_bytes.begin() + static_cast<std::ptrdiff_t>(count);
    std::sort(by_bytes.begin(), sorted_end);
    const auto entries = static_cast<std::size_t>(loaded_table.entry_count);
    std::array<key_number, entry_slots> key_of{};
    std::array<std::uint16_t, known_key_slots + 1> texts_of_key{};
    for (std::size_t e = 0; e < entries; ++e) {
        const std::uint64_t bytes = first_eight_bytes(loaded_table.entries[e].key);
        const auto found = std::lower_bound(by_bytes.begin(), sorted_end,
                                            std::pair<std::uint64_t, key_number>{bytes, 0});
        const bool known_key =
            (bytes & eighth_byte) == 0 && found != sorted_end && found->first == bytes;
        key_of[e] = known_key ? found->second : static_cast<key_number>(known_key_slots);
        ++texts_of_key[key_of[e]];
    }
    for (std::size_t k = 0; k < known_key_slots; ++k) {
        known.first[k + 1] = static_cast<std::uint16_t>(known.first[k] + texts_of_key[k]);
    }
    // Filled in file order, each key's texts from its first place on.
    std::array<std::uint16_t, known_key_slots + 1> next = known.first;
    for (std::size_t e = 0; e < entries; ++e) {
        if (key_of[e] < known_key_slots) {
            const string_entry& entry = loaded_table.entries[e];
            known.texts[next[key_of[e]]++] = std::string_view(entry.text, entry.text_length);
        }
    }
}

// Adds `key` (at most seven bytes, as every key the program looks up) to the missing keys
// unless they hold it already.
void note_missing_key(std::string_view key) {
    missing_key_record& missing = loaded_table.missing;
    for (std::size_t i = 0; i < missing.count; ++i) {
        if (missing_key(i) == key) {
            return;
        }
    }
    if (missing.count == missing.keys.size() || key.size() >= sizeof(key_name)) {
        return;
    }
    key_name& name = missing.keys[missing.count];
    name = {};
    key.copy(name.data(), key.size());
    ++missing.count;
}

// Writes the fallback in the place of `missed`, the key without an entry, and notes that key
// (none for a help topic, whose lack is the user's typo, not the file's).
void show_fallback(std::string_view missed) {
    if (!missed.empty()) {
        note_missing_key(missed);
    }
    const std::span<const std::string_view> texts = texts_of(key_fallback);
    if (texts.empty()) {
        out_line("Error: String not Found");
    }
    for (const std::string_view text : texts) {
        out_table_line(text);
    }
}

// The name of known key `key`, for the keys without an entry.
std::string_view name_of(key_number key) {
    const std::span<const key_name> names = loaded_table.known.names;
    return key < names.size() ? key_text(names[key]) : std::string_view{};
}

}  // namespace

int load_string_table(const char* path, std::span<const key_name> known) {
    loaded_table.entry_count = 0;
    loaded_table.known = {};
    loaded_table.file = read_text_lines(path, loaded_table.text_buffer, loaded_table.line_table);
    if (loaded_table.file.code <= 0) {
        return 0;
    }
    collect_entries();
    resolve_known_keys(known);
    return 1;
}

void release_string_table() {
    loaded_table.missing.count = 0;
    loaded_table.text_buffer.reset();
    loaded_table.entry_count = 0;
    loaded_table.known = {};
    loaded_table.file = {};
}

std::string_view missing_key(std::size_t i) {
    return key_text(loaded_table.missing.keys[i]);
}

bool loaded_from_file(std::uint64_t device, std::uint64_t inode) {
    const read_outcome& file = loaded_table.file;
    return file.code > 0 && file.device == device && file.inode == inode;
}

// Every text lies in the table's buffer, whose slack lets it be copied in whole blocks.
static_assert(buffer_slack >= table_line_reach);

void show_string(key_number key) {
    const std::span<const std::string_view> texts = texts_of(key);
    if (texts.empty()) {
        show_fallback(name_of(key));
    }
    for (const std::string_view text : texts) {
        out_table_line(text);
    }
}

void show_string_format(key_number key, const char* argument) {
    const std::span<const std::string_view> texts = texts_of(key);
    if (texts.empty()) {
        show_fallback(name_of(key));
    }
    // A text is NUL-terminated where its view ends, so it serves as the format as it stands.
    for (const std::string_view text : texts) {
        out_format(text.data(), argument);
    }
}

void show_help(const char* topic) {
    int written = 0;
    for (std::int32_t i = 0; i < loaded_table.entry_count; ++i) {
        const string_entry& entry = loaded_table.entries[static_cast<std::size_t>(i)];
        if (std::strncmp(entry.key, topic, 2) == 0) {
            out_table_line(std::string_view(entry.text, entry.text_length));
            ++written;
        }
    }
    if (written == 0) {
        // Only the help page of -h without a topic is one the file must have.
        show_fallback(std::strncmp(topic, key_help, 2) == 0 ? key_help : std::string_view{});
    }
}
