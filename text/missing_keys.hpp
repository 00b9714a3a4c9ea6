// The keys a run looked up that the string file has no entry for, in the order first met,
// so that the end of the run can name them. Only a lookup that falls back pays for this.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Room for the longest key the program composes (a prefix of seven and a value of eleven).
using missing_key_text = std::array<char, 24>;

struct missing_key_record {
    // Each key once, with its length. The program looks up fewer than two hundred distinct
    // keys (the rating keys its dice can reach and the fixed ones), so this never fills; a
    // key that found no room would only go unnamed.
    std::array<missing_key_text, 256> keys{};
    std::array<std::size_t, 256> lengths{};
    std::size_t count = 0;
};

// The one record, process-wide for the whole run.
extern missing_key_record missing_keys;

// Adds `key` to the record unless it holds it already.
void note_missing_key(std::string_view key);

// The i-th key of the record, i below missing_keys.count.
std::string_view missing_key(std::size_t i);

// Empties the record.
void forget_missing_keys();
