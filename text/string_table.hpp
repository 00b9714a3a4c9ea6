// The string table: every text the program shows, loaded once from kavlor.str, with its
// keyed lookups and the fallback for keys without an entry.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "text/text_lines.hpp"

// Views into text_buffer; neither owns memory.
struct string_entry {
    const char* key = nullptr;
    const char* text = nullptr;
};

// There are never more entries than examined lines.
constexpr int entry_slots = line_slots;

// The SSE2 lookup compares the key tags of this many entries at a time.
constexpr std::size_t tag_block = 64;
constexpr std::size_t tag_slots = (entry_slots + tag_block - 1) / tag_block * tag_block;

// What the lookups keep of each entry beside the entries, made at each load from them.
struct lookup_index {
    // A byte of each key, mixed from its first four, so that the SSE2 lookup rejects most
    // entries sixteen to a vector compare; made in every build, so the record is the same in
    // all. The slots after the last entry may hold anything: a lookup never takes them.
    std::array<std::uint8_t, tag_slots> key_tags{};
    // The first four bytes of each key, zero-padded: an entry is rejected or taken on this one
    // comparison, unless the keys are longer.
    std::array<std::uint32_t, entry_slots> key_heads{};
    // strlen of each text, so a match is written without scanning it again.
    std::array<std::uint32_t, entry_slots> text_lengths{};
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
    file_facts file;
};

// The one table, process-wide for the whole run.
extern string_table strings;

// The file the program reads, from the working directory.
inline constexpr const char* string_file_name = "kavlor.str";

// Reads the string file at `path` into the process-wide table, replacing what it held, and
// prints nothing. Returns true when the table is loaded: the reader found at least one line
// break and no failure; strings.path is then `path`, and empty otherwise. Either way
// strings.file says what the reader found.
bool fill_string_table(const char* path);

// fill_string_table, as the program's flow takes it: returns 1 when loaded, 0 when not. It
// prints nothing either; the messages of a failed load are the driver's.
int load_string_table(const char* path);

// Loads kavlor.str from the working directory.
int load_string_table();

// Frees the process-wide table's text, forgets its path and the keys it had no entry for;
// nothing may read the table afterwards.
void release_string_table();

// Each writes every entry that matches, in file order, through the output channel; when
// none matches they write the fallback: the "zz3" texts, or "Error: String not Found", and
// note the key in missing_keys (show_help only for the topic of -h alone, "hp").
void show_string(const char* key);                               // exact key; each text as a line
void show_string_format(const char* key, const char* argument);  // each text as a format
void show_help(const char* topic);  // keys that agree with topic in their first two bytes
