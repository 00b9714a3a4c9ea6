// The keys a run looked up that the string file has no entry for, in the order first met,
// so that the end of the run can name them. Only a lookup that falls back pays for this.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct missing_key_record {
    // Each key once. The program looks up a few hundred distinct keys at most.
    std::vector<std::string> keys;
};

// The one record, process-wide for the whole run.
extern missing_key_record missing_keys;

// Adds `key` to the record unless it holds it already.
void note_missing_key(std::string_view key);

// Empties the record.
void forget_missing_keys();
