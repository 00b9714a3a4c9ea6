#include "text/string_table.hpp"

#include <cstdio>
#include <cstring>

#include "text/fixed_keys.hpp"
#include "text/output_channel.hpp"

string_table strings;

namespace {

std::uint32_t key_head(const char* key) {
    std::uint32_t head = 0;
    for (unsigned shift = 0; shift < 32 && *key != '\0'; shift += 8, ++key) {
        head |= static_cast<std::uint32_t>(static_cast<unsigned char>(*key)) << shift;
    }
    return head;
}

// Records every line that starts with a colon and holds a second one as an entry: the key
// runs up to that colon, which becomes its terminator, and the text is the rest.
void collect_entries(string_table& table) {
    table.entry_count = 0;
    for (std::int32_t i = 0; i < table.line_count; ++i) {
        char* line = table.line_table[static_cast<std::size_t>(i)];
        if (line[0] != ':') {
            continue;
        }
        char* colon = std::strchr(line + 1, ':');
        if (colon == nullptr) {
            continue;
        }
        *colon = '\0';
        const auto slot = static_cast<std::size_t>(table.entry_count++);
        table.entries[slot] = {line + 1, colon + 1};
        table.key_heads[slot] = key_head(line + 1);
    }
}

using text_writer = void (*)(const char*);

// Hands the text of every entry whose key is exactly `key` to `write`, in file order;
// returns how many there were.
template <typename Writer>
int write_matches(const char* key, Writer write) {
    const std::uint32_t head = key_head(key);
    int written = 0;
    for (std::int32_t i = 0; i < strings.entry_count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (strings.key_heads[slot] == head && std::strcmp(strings.entries[slot].key, key) == 0) {
            write(strings.entries[slot].text);
            ++written;
        }
    }
    return written;
}

void show_fallback(text_writer write) {
    if (write_matches(key_fallback, write) == 0) {
        out_line("Error: String not Found");
    }
}

}  // namespace

int load_string_table(const char* path) {
    strings.entry_count = 0;
    strings.line_count = read_text_lines(path, strings.text_buffer, strings.line_table);
    if (strings.line_count <= 0) {
        std::printf("Error: Cannot load textfile - Error code %d\n", strings.line_count);
        return 0;
    }
    collect_entries(strings);
    return 1;
}

int load_string_table() { return load_string_table(string_file_name); }

void release_string_table() {
    strings.text_buffer.reset();
    strings.entry_count = 0;
    strings.line_count = 0;
}

void show_string(const char* key) {
    if (write_matches(key, out_line) == 0) {
        show_fallback(out_line);
    }
}

void show_string_inline(const char* key) {
    if (write_matches(key, out_text) == 0) {
        show_fallback(out_text);
    }
}

void show_string_format(const char* key, const char* argument) {
    auto write = [argument](const char* text) { out_format(text, argument); };
    if (write_matches(key, write) == 0) {
        show_fallback(out_line);
    }
}

void show_help(const char* topic) {
    int written = 0;
    for (std::int32_t i = 0; i < strings.entry_count; ++i) {
        const auto& entry = strings.entries[static_cast<std::size_t>(i)];
        if (std::strncmp(entry.key, topic, 2) == 0) {
            out_line(entry.text);
            ++written;
        }
    }
    if (written == 0) {
        show_fallback(out_line);
    }
}
