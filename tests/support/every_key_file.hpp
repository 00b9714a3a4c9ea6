// Test support: the string file in which every key kavlor looks up has one entry, and every
// text names its key, so that any output shows which keys were looked up.
#pragma once

#include <string>

// The file's bytes, made from the checker's key list and in its order: each fixed key with
// its role ("zz0 title", "spf %s"), each rating key with itself as its text.
std::string every_key_string_file();

// The stored copy the end-to-end cases read, tests/fixtures/every_key.str in the source tree.
std::string stored_every_key_file_path();
