// The keys a run looked up that the string file has no entry for, in the order first met,
// so that the end of the run can name them. Only a lookup that falls back pays for this.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/fixed_keys.hpp"
#include "text/string_table.hpp"

struct missing_key_record {
    // Each key once: every known key and the help page, so this never fills.
    std::array<key_name, known_key_slots + 1> keys{};
    std::size_t count = 0;
};

// The one record, process-wide for the whole run.
extern missing_key_record missing_keys;

// Adds `key` (at most seven bytes, as every key the program looks up) to the record unless it
// holds it already.
void note_missing_key(std::string_view key);

// The i-th key of the record, i below missing_keys.count.
std::string_view missing_key(std::size_t i);

// Empties the record.
void forget_missing_keys();
