// Telling a key that kavlor never looks up because it is a help topic from one that is most
// likely a slip for a key kavlor does look up, and finding that key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the keys kavlor looks up look like, in lower case: the keys themselves, and the stems
// of those that end in a number (dr, cd, zz, ...).
struct key_likeness {
    std::vector<std::string> keys;
    std::vector<std::string> stems;
};

// Returns the likeness of the looked-up keys `wanted`.
key_likeness likeness_of(const std::vector<std::string>& wanted);

// Returns whether a key that kavlor never looks up looks like one it does: another case of a
// looked-up key (Dr5, SPF), or a looked-up stem with a number that is out of range (dr16,
// cd71, zz7). False for anything else, which the report takes for a help topic.
bool looks_looked_up(std::string_view key, const key_likeness& likeness);

// The keys of `wanted` that `key` equals but for the case of its letters, in their order.
std::vector<std::string> other_case_of(std::string_view key,
                                       const std::vector<std::string>& wanted);

// The keys of `wanted` with the stem of `key` (numbered_stem), its letters in any case: the
// family that dr16 or DR16 would belong to. Empty when `key` ends in no number.
std::vector<std::string> family_of(std::string_view key, const std::vector<std::string>& wanted);

// The keys of `candidates` that `key` differs from only in the case of its letters, or, for a
// candidate of three bytes or more, by one byte added, taken away or replaced (St3, s3, st33
// or st4 for st3), in their order.
std::vector<std::string> near_keys(std::string_view key,
                                   const std::vector<std::string>& candidates);

// The longest key of `wanted` that `key` begins with and continues with a byte that is no
// digit, as when the colon after the key is missing and its text runs on (dv8Devotion,
// zz0Title); empty when there is none. The help page's key is left out: keys that begin
// with it (hpx) are pages of -h alone.
std::string_view looked_up_start(std::string_view key, const std::vector<std::string>& wanted);
