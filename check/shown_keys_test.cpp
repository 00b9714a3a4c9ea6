/*
 * Feeds key lists to join_key_runs and compares the whole returned vector, so order, grouping and
 * quoting are checked together, with shown_key and quoted_text reached through it.
 */
#include "check/shown_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JoinKeyRuns, Rows) {
    struct row {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> items;
    };
    // Each end of a run is quoted by itself, so the hyphen stands between two quoted keys. In the
    // last row the t is no hex digit and so ends the escape before it.
    const row rows[] = {
        {"nothing", {}, {}},
        {"a run", {"dr3", "dr4", "dr5", "dr6", "dr7"}, {"dr3-dr7"}},
        {"a pair", {"zz0", "zz1"}, {"zz0-zz1"}},
        {"a gap splits", {"dr3", "dr5", "dr6"}, {"dr3", "dr5-dr6"}},
        {"across a digit count", {"dr9", "dr10", "dr11"}, {"dr9-dr11"}},
        {"cd20 and cd51 are apart", {"cd19", "cd20", "cd51", "cd52"}, {"cd19-cd20", "cd51-cd52"}},
        {"other stems", {"dr1", "al2", "al3", "dv4"}, {"dr1", "al2-al3", "dv4"}},
        {"leading zeros never join",
         {"dr07", "dr8", "dr00", "dr01"},
         {"dr07", "dr8", "dr00", "dr01"}},
        {"zero joins", {"dv0", "dv1"}, {"dv0-dv1"}},
        {"downwards is no run", {"dr5", "dr4"}, {"dr5", "dr4"}},
        {"no number", {"hp", "hp", "op"}, {"hp", "hp", "op"}},
        {"numbers alone", {"1", "2", "3"}, {"1-3"}},
        {"long numbers stay apart", {"x1234567890", "x1234567891"}, {"x1234567890", "x1234567891"}},
        {"odd keys are quoted",
         {"", " dr3", "a b1", "a b2"},
         {"\"\"", "\" dr3\"", "\"a b1\"-\"a b2\""}},
        {"bytes outside ASCII", {"\xc3\xa9t\xe9", "\x7f"}, {"\"\\xC3\\xA9t\\xE9\"", "\"\\x7F\""}},
    };
    // A mismatch does not stop the loop, and the row name tells which list failed.
    for (const row& r : rows) {
        EXPECT_EQ(join_key_runs(r.keys), r.items) << r.name;
    }
}

}  // namespace
