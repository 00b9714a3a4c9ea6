// The keys kavlor looks up, taken from the program's own definitions so that the checker
// never disagrees with it.
#pragma once

#include <string>
#include <vector>

// Returns every key kavlor can look up, once each: the fixed keys, then the rating keys in
// slot order.
std::vector<std::string> looked_up_keys();
