// Keys and texts as the report shows them, so that a reader sees every byte that matters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Returns `text` in double quotes, with " and \ escaped by a backslash and every byte below
// 0x20 or from 0x7F up as \xNN.
std::string quoted_text(std::string_view text);

// Returns `key` as it is when it is printable ASCII without spaces, commas, quotes or
// backslashes; otherwise quoted_text(key) (so an empty key shows as "").
std::string shown_key(std::string_view key);

// Returns `keys` in their order, shown with shown_key, where each run of keys that share
// their stem and end in consecutive decimal numbers (dr3, dr4, ... dr7) becomes one item
// "dr3-dr7".
std::vector<std::string> join_key_runs(const std::vector<std::string>& keys);
