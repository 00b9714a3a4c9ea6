// A translation's status: a string file against the file it translates, key by key and text
// by text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check/file_lines.hpp"
#include "text/text_lines.hpp"

// The file a translation is compared with, taken whole while it was loaded.
struct reference_file {
    std::string name;  // as the report shows it, its control bytes escaped
    std::vector<numbered_entry> entries;
};

// Loads the string file at `path` with the program's reader and loader into `reference`
// and releases the table again. Returns true when it loads; false when it does not, with
// `outcome` saying what the read found.
bool take_reference(const char* path, reference_file& reference, read_outcome& outcome);

// Writes to `out`, as findings on the file `name` whose entries are `entries`: the keys of
// `reference` it lacks and the keys it has that `reference` lacks, each as one list; a line
// finding for each entry whose text is still one of the texts of its key in `reference`, byte
// for byte (an empty text excepted), and for each key with another number of entries than
// there; then one summary line, "NAME: T of N keys translated, S still as in REF, M missing",
// where N counts the keys of `reference`, S those with an untranslated entry and M those the
// file lacks.
void write_reference_comparison(std::FILE* out, std::string_view name,
                                const std::vector<numbered_entry>& entries,
                                const reference_file& reference);
