#include "check/looked_up_keys.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/every_key_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

TEST(LookedUpKeys, FixedKeysThenRatingKeysEachOnce) {
    const std::vector<std::string> keys = looked_up_keys();
    ASSERT_EQ(keys.size(), 180u);  // seven fixed keys, spf and 172 rating keys
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    const std::vector<std::string> fixed(keys.begin(), keys.begin() + 8);
    EXPECT_EQ(fixed,
              (std::vector<std::string>{"zz0", "zz6", "zz1", "zz3", "zz4", "zz5", "hp", "spf"}));
}

TEST(LookedUpKeys, StoredFixtureIsMadeFromTheKeyList) {
    // The end-to-end cases read the stored copy; it must list exactly the keys kavlor looks up.
    EXPECT_EQ(read_file(stored_every_key_file_path()), every_key_string_file())
        << "tests/fixtures/every_key.str no longer matches the key list; rewrite it from "
           "every_key_string_file()";
}

}  // namespace
