// The string table: every text the program shows, loaded once from kavlor.str, with its
// keyed lookups and the fallback for keys without an entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/fixed_keys.hpp"
#include "text/text_lines.hpp"

// There are never more entries than examined lines.
constexpr int entry_slots = line_slots;

// Room for the keys the program looks up by name (179 of them), with some to spare.
constexpr std::size_t known_key_slots = 256;

// One entry of the file, as views into text_buffer that own no memory.
struct string_entry {
    const char* key = nullptr;
    // The text, and its strlen, so that it is written without being measured again.
    const char* text = nullptr;
    std::size_t text_length = 0;
};

// The entries of each known key, found at load: the texts of key k, in file order, are
// texts[first[k]] up to texts[first[k + 1]]. An entry whose key is not a known key is not
// among them; help reaches it by walking the entries.
struct known_key_texts {
    std::array<std::string_view, entry_slots> texts{};
    std::array<std::uint16_t, known_key_slots + 1> first{};
    // The list the table was loaded with, and how many of its keys were resolved: those
    // beyond known_key_slots are not.
    std::span<const key_name> names;
    std::size_t resolved = 0;
};

// The keys a run looked up that the file has no entry for, each once, in the order first met,
// so that the end of the run can name them. Only a lookup that falls back pays for this.
struct missing_key_record {
    // Every known key and the help page: this never fills.
    std::array<key_name, known_key_slots + 1> keys{};
    std::size_t count = 0;
};

// Everything the loaded table is. There is only ever the one below: the functions of this
// header all work on it, and none takes a table.
struct string_table {
    text_buffer_ptr text_buffer;
    line_table_slots line_table{};
    std::array<string_entry, entry_slots> entries{};
    std::int32_t entry_count = 0;
    known_key_texts known;
    // What reading the file found: the line breaks or the failure, the file's kind and size,
    // the CRs, the bytes after the last line break.
    read_outcome file;
    missing_key_record missing;
};

// The one table, process-wide for the whole run.
extern string_table loaded_table;

// The file the program reads, from the working directory.
inline constexpr const char* string_file_name = "kavlor.str";

// Reads the string file at `path` (the program's is string_file_name, in the working
// directory) into the process-wide table, replacing what it held, and finds the entries of
// each key of `known`: each key once, the list outliving the table and beginning with
// fixed_key_names in their order, so that the fallback is found. Prints nothing: the
// messages of a failed load are the driver's. Returns 1 when the table is loaded (the reader
// found at least one line break and no failure); returns 0 otherwise, and the table then has
// no entries. Either way loaded_table.file says what the reader found.
int load_string_table(const char* path, std::span<const key_name> known);

// Frees the process-wide table's text, forgets its file and the keys it had no entry for;
// nothing may read the table afterwards.
void release_string_table();

// The i-th key without an entry that a lookup met, i below loaded_table.missing.count.
std::string_view missing_key(std::size_t i);

// Whether the table is loaded from the file of `device` and `inode` (as stat gives them), by
// whatever path: writing to that file would destroy the texts it holds.
bool loaded_from_file(std::uint64_t device, std::uint64_t inode);

// The texts of known key `key`, in file order; none for a number that the table was not
// loaded with. Inline: ten lookups a profile start here.
inline std::span<const std::string_view> texts_of(key_number key) {
    const known_key_texts& known = loaded_table.known;
    if (key >= known.resolved) {
        return {};
    }
    return std::span(known.texts)
        .subspan(known.first[key], known.first[key + 1u] - known.first[key]);
}

// Each writes every entry that matches, in file order, through the output channel; when
// none matches they write the fallback: the "zz3" texts, each as a line, or "Error: String
// not Found", and note the key in loaded_table.missing (show_help only for the topic of -h
// alone).
void show_string(key_number key);                               // each text as a line
void show_string_format(key_number key, const char* argument);  // each text as a format
void show_help(const char* topic);  // keys that agree with topic in their first two bytes
