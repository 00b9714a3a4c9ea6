// Telling a key that kavlor never looks up because it is a help topic from one that is most
// likely a typo of a key kavlor does look up.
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
