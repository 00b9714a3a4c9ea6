#include "check/looked_up_keys.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "check/shown_keys.hpp"
#include "tests/support/every_key_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

TEST(LookedUpKeys, EachOnceInTheOrderOfTheShippedFiles) {
    const std::vector<std::string> keys = looked_up_keys();
    ASSERT_EQ(keys.size(), 180u);  // seven fixed keys, spf and 172 rating keys
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(join_key_runs(keys),
              (std::vector<std::string>{"zz0", "zz6", "zz1", "zz3-zz5", "spf", "hp", "dr0-dr15",
                                        "al0-al15", "dv0-dv15", "st0-st15", "ld0-ld15", "re0-re15",
                                        "tl0-tl15", "cd1-cd20", "cd51-cd70", "id1-id20"}));
}

TEST(LookedUpKeys, StoredFixtureIsMadeFromTheKeyList) {
    // The end-to-end cases read the stored copy; it must list exactly the keys kavlor looks up.
    EXPECT_EQ(read_file(stored_every_key_file_path()), every_key_string_file())
        << "tests/fixtures/every_key.str no longer matches the key list; rewrite it from "
           "every_key_string_file()";
}

}  // namespace
