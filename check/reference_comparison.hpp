// A translation's status: a string file against the file it translates, key by key and text
// by text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/lines.hpp"
#include "text/text_lines.hpp"

// The file a translation is compared with: the buffer it was loaded into, kept when the
// table let it go, and its entries. It is neither copied nor moved, to keep it whole.
struct reference_file {
    reference_file() = default;
    reference_file(const reference_file&) = delete;
    reference_file& operator=(const reference_file&) = delete;

    std::string name;                     // as the report shows it
    text_buffer_ptr bytes;                // the file as the loader left it
    std::vector<numbered_entry> entries;  // in file order, views into `bytes`
};

// Loads the string file at `path` with the program's reader and loader into `reference`,
// which takes over the table's buffer, and releases the table again. Returns true when it
// loads; false when it does not, with `outcome` saying what the read found (a file larger
// than the memory left: read_no_memory).
bool take_reference(const char* path, reference_file& reference, read_outcome& outcome);

// An entry whose text is still one of the texts of its key in the reference.
struct untranslated_entry {
    std::int64_t line = 0;
    std::string_view key;
    std::int64_t reference_line = 0;
};

// A key whose entries are lines of the profile, with another number of them than in the
// reference: the translation's profiles take another shape.
struct entry_count_change {
    std::int64_t line = 0;  // the key's first line in the translation
    std::string_view key;
    std::size_t here = 0;
    std::size_t there = 0;
};

struct translation_status {
    std::vector<std::string_view> lacking;  // keys of the reference the file lacks
    std::vector<std::string_view> extra;    // keys the reference lacks
    std::vector<untranslated_entry> untranslated;
    std::vector<entry_count_change> count_changes;
    std::size_t reference_keys = 0;
    std::size_t untranslated_keys = 0;  // keys with at least one untranslated entry
};

// Compares the file whose entries are `entries` with `reference`. An entry is untranslated
// when its text is one of the texts of its key in the reference, byte for byte, an empty text
// excepted; entry counts are compared for the keys of profile lines alone (see
// is_profile_line_key), as help pages and titles wrap as the language needs. Lists are in
// each file's order.
translation_status compare_with_reference(const std::vector<numbered_entry>& entries,
                                          const reference_file& reference);
