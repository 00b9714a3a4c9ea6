// The string table: every text the program shows, loaded once from kavlor.str, with its
// keyed lookups and the fallback for keys without an entry.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "text/key_tag_scan.hpp"
#include "text/text_lines.hpp"

// There are never more entries than examined lines.
constexpr int entry_slots = line_slots;

// What a lookup compares of a key, worked out once wherever the key is known ahead of the
// run (see make_lookup_key).
struct lookup_key {
    const char* text = nullptr;
    // The key's first eight bytes, zero from its terminator on: for a key shorter than eight
    // bytes it is the whole key.
    std::uint64_t head = 0;
    // Sixteen bits mixed from every byte of the head, which the scan compares first.
    std::uint16_t tag = 0;
};

// The head of `key`, as lookup_key::head says. Each byte is read only when the one before it
// is no terminator.
constexpr std::uint64_t key_head(const char* key) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8 && key[i] != '\0'; ++i) {
        head |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
    }
    return head;
}

// The tag of a head: the top sixteen bits of a thorough mix of all its bits (the finalizer
// of splitmix64), so that keys which differ in one digit or in where their digits stand
// (cd7, cd17) get different tags; never unused_slot_tag. A lookup mixes only keys made at
// run time; the rating keys are mixed by the compiler.
constexpr std::uint16_t key_tag(std::uint64_t head) {
    std::uint64_t mixed = (head ^ (head >> 30)) * 0xbf58476d1ce4e5b9u;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebu;
    mixed ^= mixed >> 31;
    const auto tag = static_cast<std::uint16_t>(mixed >> 48);
    return tag != unused_slot_tag ? tag : std::uint16_t{unused_slot_tag + 1};
}

// Returns the lookup_key of `key`, which must outlive it.
constexpr lookup_key make_lookup_key(const char* key) {
    const std::uint64_t head = key_head(key);
    return {key, head, key_tag(head)};
}

// One entry of the file, as views into text_buffer that own no memory, with what a lookup
// reads of it once its tag made it a candidate: one record of half a cache line, so that
// taking it costs one line rather than one for each field.
struct alignas(32) string_entry {
    // The key's head: the entry is taken or rejected on this one comparison, unless the keys
    // are longer.
    std::uint64_t head = 0;
    const char* key = nullptr;
    // The text, and its strlen, so that a match is written without scanning it again.
    const char* text = nullptr;
    std::size_t text_length = 0;
};
static_assert(sizeof(string_entry) == 32);

// What the lookups keep of each entry beside the entries, made at each load from them.
struct lookup_index {
    // The tag of each key; the slots after the last entry hold unused_slot_tag. Aligned, so that no
    // vector load of them spans two cache lines.
    alignas(64) key_tag_array key_tags{};
    // How the tags are compared on this processor: the widest form it has.
    tag_scan_function scan = nullptr;
};

// Everything the loaded table is. There is only ever the one below: the functions of this
// header all work on it, and none takes a table.
struct string_table {
    // The path the table was loaded from, as it was given; empty while none is loaded. A
    // longer path than this cannot be opened.
    std::array<char, PATH_MAX> path{};
    text_buffer_ptr text_buffer;
    line_table_slots line_table{};
    // The reader's result: the line breaks, or its failure code.
    std::int32_t line_count = 0;
    std::array<string_entry, entry_slots> entries{};
    std::int32_t entry_count = 0;
    lookup_index index;
    // What reading the file found: its kind and size, the CRs, the bytes after the last line
    // break, and why it failed.
    read_outcome file;
};

// The one table, process-wide for the whole run.
extern string_table loaded_table;

// The file the program reads, from the working directory.
inline constexpr const char* string_file_name = "kavlor.str";

// Reads the string file at `path` (the program's is string_file_name, in the working
// directory) into the process-wide table, replacing what it held, and prints nothing: the
// messages of a failed load are the driver's. Returns 1 when the table is loaded (the reader
// found at least one line break and no failure), and loaded_table.path is then `path`;
// returns 0 otherwise, and the path is empty. Either way loaded_table.file says what the
// reader found.
int load_string_table(const char* path);

// Frees the process-wide table's text, forgets its path and the keys it had no entry for;
// nothing may read the table afterwards.
void release_string_table();

// Each writes every entry that matches, in file order, through the output channel; when
// none matches they write the fallback: the "zz3" texts, or "Error: String not Found", and
// note the key in missing_keys (show_help only for the topic of -h alone, "hp").
void show_string(const lookup_key& key);  // exact key; each text as a line
void show_string_format(const lookup_key& key, const char* argument);  // each text as a format
void show_help(const char* topic);  // keys that agree with topic in their first two bytes

// The same, for a key known only at run time.
void show_string(const char* key);
void show_string_format(const char* key, const char* argument);
