// The keys kavlor looks up, taken from the program's own definitions so that the checker
// never disagrees with it, in the order in which the shipped string files list them.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Returns every key kavlor can look up, once each, in the order of the shipped string
// files: the fixed keys zz0, zz6, zz1, zz3-zz5, then spf and hp, then the rating keys by
// family (dr, al, dv, st, ld, re, tl, cd, id), each family in rising numbers. A key the
// program looks up that this order does not name yet comes last, in the program's order.
std::vector<std::string> looked_up_keys();

// Whether the list `keys` holds `key`.
inline bool contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
