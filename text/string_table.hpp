// The string table: every text the program shows, loaded once from kavlor.str, with its
// keyed lookups and the fallback for keys without an entry.
#pragma once

#include <array>
#include <cstdint>

#include "text/text_lines.hpp"

// Views into text_buffer; neither owns memory.
struct string_entry {
    const char* key = nullptr;
    const char* text = nullptr;
};

// There are never more entries than examined lines.
constexpr int entry_slots = line_slots;

// A lookup compares the key tags of this many entries at a time, side by side in vector
// registers, without a branch.
constexpr std::size_t tag_block = 64;
constexpr std::size_t tag_slots = (entry_slots + tag_block - 1) / tag_block * tag_block;

struct string_table {
    text_buffer_ptr text_buffer;
    line_table_slots line_table{};
    std::int32_t line_count = 0;
    std::array<string_entry, entry_slots> entries{};
    // Two bytes of each key, mixed from its first four, so that a lookup rejects most entries
    // at eight to a vector compare. The slots after the last entry may hold anything: a
    // lookup never takes them.
    std::array<std::uint16_t, tag_slots> key_tags{};
    // The first four bytes of each key, zero-padded: an entry whose tag agrees is rejected or
    // taken on this one comparison, unless the keys are longer.
    std::array<std::uint32_t, entry_slots> key_heads{};
    // strlen of each text, so a match is written without scanning it again.
    std::array<std::uint32_t, entry_slots> text_lengths{};
    std::int32_t entry_count = 0;
};

// The head of the first four bytes of a key, zero-padded behind its terminator.
constexpr std::uint32_t key_head(const char* key) {
    std::uint32_t head = 0;
    for (unsigned shift = 0; shift < 32 && *key != '\0'; shift += 8, ++key) {
        head |= static_cast<std::uint32_t>(static_cast<unsigned char>(*key)) << shift;
    }
    return head;
}

// The tag of a head: its top half after a multiplication that lets every byte of the head
// reach it, so keys that differ only in a digit (dr7, dr8) get different tags.
constexpr std::uint16_t key_tag(std::uint32_t head) {
    return static_cast<std::uint16_t>((head * 0x9e3779b1u) >> 16);
}

// key_head of a key with at least four readable bytes, zero behind its terminator: the first
// four bytes as they stand, without a test for the end of the key.
constexpr std::uint32_t padded_key_head(const char* key) {
    std::uint32_t head = 0;
    for (unsigned i = 0; i < 4; ++i) {
        head |= static_cast<std::uint32_t>(static_cast<unsigned char>(key[i])) << (8 * i);
    }
    return head;
}

// The one table, process-wide for the whole run.
extern string_table strings;

// The file the program reads, from the working directory.
inline constexpr const char* string_file_name = "kavlor.str";

// Loads the string file at `path` into the process-wide table, replacing what it held.
// Returns 1 when loaded; 0 when the reader failed or found no line break, after writing
// "Error: Cannot load textfile - Error code N" straight to standard output.
int load_string_table(const char* path);

// Loads kavlor.str from the working directory into the process-wide table.
int load_string_table();

// Frees the process-wide table's text; nothing may read the table afterwards.
void release_string_table();

// Each writes every entry that matches, in file order, through the output channel; when
// none matches they write the fallback: the "zz3" texts, or "Error: String not Found".
void show_string(const char* key);         // exact key; each text as a line
void show_string_inline(const char* key);  // exact key; each text without a line end
void show_string_format(const char* key, const char* argument);  // each text as a format
void show_help(const char* topic);  // keys that agree with topic in their first two bytes

// show_string for a caller that knows the key's head already: key_head(key), or for a key in a
// buffer whose bytes behind the terminator are zero, padded_key_head(key).
void show_string(const char* key, std::uint32_t head);
