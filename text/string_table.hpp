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

struct string_table {
    text_buffer_ptr text_buffer;
    line_table_slots line_table{};
    // The reader's result: the line breaks, or its failure code.
    std::int32_t line_count = 0;
    std::array<string_entry, entry_slots> entries{};
    std::int32_t entry_count = 0;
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
// break and no failure. Either way strings.file says what the reader found.
bool fill_string_table(const char* path);

// fill_string_table, as the program's flow takes it: returns 1 when loaded, 0 when not. It
// prints nothing either; the messages of a failed load are the driver's.
int load_string_table(const char* path);

// Loads kavlor.str from the working directory.
int load_string_table();

// Frees the process-wide table's text and forgets the keys it had no entry for; nothing may
// read the table afterwards.
void release_string_table();

// Each writes every entry that matches, in file order, through the output channel; when
// none matches they write the fallback: the "zz3" texts, or "Error: String not Found", and
// note the key in missing_keys (show_help only for the topic of -h alone, "hp").
void show_string(const char* key);                               // exact key; each text as a line
void show_string_format(const char* key, const char* argument);  // each text as a format
void show_help(const char* topic);  // keys that agree with topic in their first two bytes
