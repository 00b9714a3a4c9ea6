/*
 * Checks the string table from the outside: a small text is loaded as a string file, a lookup
 * runs, and the bytes it wrote are compared with the expected ones. All tests work on the
 * process-wide loaded_table, so a load has to come before a lookup, and what one load leaves
 * behind could show in the next. Tables of rows cover the parsing of entry lines, key comparison,
 * the fallback and the noting of missed keys. Other tests build larger tables, or pairs of keys
 * with the same tag, to reach the tag scan's block edges and the full comparison behind it.
 */
#include "text/string_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/capture.hpp"
#include "text/missing_keys.hpp"

namespace {

// Loads the fixture, runs one lookup and returns what it wrote.
template <typename Lookup>
std::string lookup_output(const std::string& fixture, Lookup lookup) {
    captured_output out;
    // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and this function
    // returns a string. After a failed load the lookup still runs and its output is compared too.
    EXPECT_EQ(load_strings(fixture), 1);
    lookup();
    return out.text();
}

TEST(StringTable, EntryLines) {
    struct row {
        const char* name;
        // A std::string, since two rows carry a NUL inside the file: a plain pointer would end
        // there. Those rows pass the length by hand, and it must count the NUL, as in :k:ab, NUL,
        // cd and the line break, which make 9 bytes.
        std::string fixture;
        const char* key;
        std::string expected;
    };
    const std::string no_fallback = "Error: String not Found\n";
    // Rows expecting no_fallback have no zz3 entry, so the miss reaches the fixed line. For the
    // eight-byte rows, abcdefg leaves the top byte of its head zero and the head alone decides;
    // abcdefgh fills it, so it is told from abcdefghi by comparing what follows byte eight, an
    // empty rest against "i".
    const row rows[] = {
        {"plain entry", ":k:text\n", "k", "text\n"},
        {"colons after the key belong to the text", ":k:a:b:\n", "k", "a:b:\n"},
        {"empty text is an empty line", ":k:\n", "k", "\n"},
        {"empty key", "::text\n", "", "text\n"},
        {"space after the first colon belongs to the key", ": k:v\n", " k", "v\n"},
        {"... and is not the key without it", ": k:v\n", "k", no_fallback},
        {"space before the text is kept", ":k: v \n", "k", " v \n"},
        {"keys are case-sensitive", ":K:upper\n:k:lower\n", "k", "lower\n"},
        {"single colon makes no entry", ":\n", "", no_fallback},
        {"colon and letters without a second colon", ":abc\n", "abc", no_fallback},
        {"a line starting with a space", " :k:v\n", "k", no_fallback},
        {"comment lines are passed over", "# :k:v\n:k:w\n", "k", "w\n"},
        {"last line without a break gives no entry", ":a:1\n:k:v", "k", no_fallback},
        {"CR LF file loads the same entries", ":k:v\r\n:j:w\r\n", "j", "w\n"},
        {"byte-order mark spoils the first line only", "\xEF\xBB\xBF:k:v\n:k:w\n", "k", "w\n"},
        {"NUL ends a text", std::string(":k:ab\0cd\n", 9), "k", "ab\n"},
        {"NUL before the second colon: no entry", std::string(":k\0:v\n", 6), "k", no_fallback},
        {"duplicates come in file order", ":k:1\n:x:no\n\n:k:2\n", "k", "1\n2\n"},
        {"percent signs are plain text", ":k:100% %s\n", "k", "100% %s\n"},
        {"bytes above 127 pass unchanged", ":k:\xff\x80\n", "k", "\xff\x80\n"},
        {"missing key shows zz3", ":zz3:none\n:zz3:here\n", "k", "none\nhere\n"},
        {"no zz3 either", ":a:b\n", "k", no_fallback},
        {"no entries at all", "\n\n", "k", no_fallback},
        {"long keys compare whole", ":abcdefgh:1\n:abcdefgX:2\n", "abcdefgX", "2\n"},
        {"a prefix of a key is another key", ":cd5:5\n:cd51:51\n", "cd5", "5\n"},
        // Keys whose first four bytes agree: the rest decides.
        {"a longer key with the same first four bytes", ":dr10x:no\n:dr10:yes\n", "dr10", "yes\n"},
        {"... looked up itself", ":dr10:no\n:dr10x:yes\n", "dr10x", "yes\n"},
        {"a key one digit longer", ":dr100:no\n:cd510:no\n:dr10:yes\n", "dr10", "yes\n"},
        {"... looked up itself", ":dr10:no\n:dr100:yes\n", "dr100", "yes\n"},
        {"zz00 is not zz0", ":zz00:no\n:zz0:yes\n", "zz0", "yes\n"},
        // Keys whose first eight bytes agree: the rest decides.
        {"seven bytes is not eight", ":abcdefgh:no\n:abcdefg:yes\n", "abcdefg", "yes\n"},
        {"eight bytes is not seven", ":abcdefg:no\n:abcdefgh:yes\n", "abcdefgh", "yes\n"},
        {"nine bytes is not eight", ":abcdefgh:no\n:abcdefghi:yes\n", "abcdefghi", "yes\n"},
        {"... nor eight nine", ":abcdefghi:no\n:abcdefgh:yes\n", "abcdefgh", "yes\n"},
        {"long keys differing at the end", ":abcdefghijkl1:no\n:abcdefghijkl2:yes\n",
         "abcdefghijkl2", "yes\n"},
        {"spfx is not spf", ":spfx:no\n:spf:yes\n", "spf", "yes\n"},
        {"a missing key falls back past a longer one", ":zz3x:no\n:zz3:yes\n", "q", "yes\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every row loads its own fixture, which replaces the entries of the row before. The key
        // is a plain pointer, so its head and tag are worked out at run time.
        EXPECT_EQ(lookup_output(r.fixture, [&] { show_string(r.key); }), r.expected);
    }
}

// Two different keys whose tags agree, found by trying: the scan takes both, and the full
// comparison must keep them apart.
std::pair<std::string, std::string> keys_sharing_a_tag() {
    // One place for each value of a 16-bit tag, holding the first key that gave it. An empty
    // string means not yet seen, which is unambiguous because each key tried starts with "k".
    std::vector<std::string> by_tag(65536);
    // Needs no bound: there are 65536 tags at most, so a repeat must come by the 65537th key. The
    // keys stay shorter than eight bytes, so two different ones have different heads even where
    // their tags agree.
    for (int i = 0;; ++i) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "k" + a string.
        std::string key = "k";
        key += std::to_string(i);
        std::string& other = by_tag[key_tag(key_head(key.c_str()))];
        if (!other.empty()) {
            // The pair copies both strings, so nothing returned refers to by_tag, which ends with
            // the function.
            return {other, key};
        }
        other = key;
    }
}

TEST(StringTable, NoKeyHasTheTagOfUnusedSlots) {
    // A million heads take in some whose mix would give that tag.
    for (std::uint64_t head = 0; head < (1u << 20); ++head) {
        ASSERT_NE(key_tag(head), unused_slot_tag) << head;
    }
}

TEST(StringTable, KeysWhoseTagsAgreeStayApart) {
    // With every way of comparing tags: the one candidate whose key differs, and several
    // candidates, side by side and in different bitmap words, of which only some match.
    const std::pair<std::string, std::string> keys = keys_sharing_a_tag();
    const std::string& first = keys.first;
    const std::string& second = keys.second;
    // The rest of the test rests on this: with different tags the scan itself would tell the keys
    // apart and key_matches would not be put to the test.
    ASSERT_EQ(make_lookup_key(first.c_str()).tag, make_lookup_key(second.c_str()).tag);
    std::string side_by_side;
    side_by_side += ":" + first + ":first\n";
    side_by_side += ":" + second + ":second\n";
    side_by_side += ":" + first + ":first again\n";
    // The first key stands at slot 0, fillers 0 to 70 take slots 1 to 71, the second key slot 72,
    // fillers 71 to 149 slots 73 to 151, and the first key again slot 152. With 64 slots to a
    // bitmap word, the three candidates fall into words 0, 1 and 2.
    std::string far_apart = ":" + first + ":first\n";
    for (int i = 0; i < 150; ++i) {
        far_apart += ":filler" + std::to_string(i) + ":-\n";
        if (i == 70) {
            far_apart += ":" + second + ":second\n";
        }
    }
    far_apart += ":" + first + ":first again\n";
    for (const tag_scan_form form : every_tag_scan_form) {
        if (!tag_scan_available(form)) {
            continue;
        }
        SCOPED_TRACE("form " + std::to_string(form));
        const auto in_form = [form](const std::string& fixture, const std::string& key) {
            return lookup_output(fixture, [form, &key] {
                // Must follow the load, which sets the scan to the best form for the processor and
                // would undo the choice. lookup_output loads first and then calls this lambda.
                loaded_table.index.scan = tag_scan_of(form);
                show_string(key.c_str());
            });
        };
        for (const std::string* fixture : {&side_by_side, &far_apart}) {
            EXPECT_EQ(in_form(*fixture, first), "first\nfirst again\n");
            EXPECT_EQ(in_form(*fixture, second), "second\n");
        }
        // Here a lone entry agrees in its tag but not in its key. The scan's single-slot result
        // must still pass key_matches, or the text "only" would be written for the wrong key.
        EXPECT_EQ(in_form(":" + second + ":only\n", first), "Error: String not Found\n");
        EXPECT_EQ(in_form(":" + first + ":only\n:zz3:fallback\n", second), "fallback\n");
    }
}

TEST(StringTable, EachKindOfLookupAndItsFallback) {
    const std::string fixture =
        ":k:one\n:spf:score %s!\n:k:two\n:zz3:miss\n:zz3:again\n:hp:help\n:hpx:more\n:h:single\n";
    struct row {
        const char* name;
        void (*lookup)();
        std::string expected;
    };
    // Help compares two bytes, stopping at a terminator: topic hpzzz takes both hp and hpx, while
    // h differs from hp at its second byte and so takes h alone. A format hit ends without a line
    // break because the text has none, whereas the fallback is written as lines.
    const row rows[] = {
        {"show_string", [] { show_string("k"); }, "one\ntwo\n"},
        {"show_string miss", [] { show_string("q"); }, "miss\nagain\n"},
        {"format", [] { show_string_format("spf", "3.7"); }, "score 3.7!"},
        {"format miss writes zz3 as lines, not formats", [] { show_string_format("nope", "3.7"); },
         "miss\nagain\n"},
        {"two format misses in a row",
         [] {
             show_string_format("nope", "1");
             show_string_format("nope", "1");
         },
         "miss\nagain\nmiss\nagain\n"},
        {"help by two characters", [] { show_help("hp"); }, "help\nmore\n"},
        {"help topic beyond two characters", [] { show_help("hpzzz"); }, "help\nmore\n"},
        {"one-character topic matches only that key", [] { show_help("h"); }, "single\n"},
        {"help miss", [] { show_help("qq"); }, "miss\nagain\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(lookup_output(fixture, r.lookup), r.expected);
    }
}

// All three lookups end in show_fallback, and its own search for zz3 finds nothing in this table.
TEST(StringTable, FallbackWithoutZz3IsTheFixedLineForEveryLookup) {
    const std::string fixture = ":a:b\n";
    EXPECT_EQ(lookup_output(fixture, [] { show_string("q"); }), "Error: String not Found\n");
    EXPECT_EQ(lookup_output(fixture, [] { show_string_format("spf", "1.0"); }),
              "Error: String not Found\n");
    EXPECT_EQ(lookup_output(fixture, [] { show_help("hp"); }), "Error: String not Found\n");
}

TEST(StringTable, MissedKeysAreNotedOnceInTheOrderFirstMet) {
    // Has hx but no hp, so that the topic hx is a hit and the help page of -h alone is a miss.
    const std::string fixture = ":k:one\n:spf:%s\n:zz3:miss\n:hx:help\n";
    struct row {
        const char* name;
        void (*lookups)();
        std::vector<std::string> noted;
    };
    // Each row expects its own keys and no others, so the list must be emptied between rows.
    // release_string_table does that; load_string_table has no such step.
    const row rows[] = {
        {"hits note nothing",
         [] {
             show_string("k");
             show_string_format("spf", "1.0");
             show_help("hx");
         },
         {}},
        {"each kind of lookup",
         [] {
             show_string("a");
             show_string_format("c", "1.0");
         },
         {"a", "c"}},
        {"each key once, where first met",
         [] {
             show_string("cd60");
             show_string("zz1");
             show_string("cd60");
             // The repeat comes through the other kind of lookup: both note into the same list, so
             // zz1 must not appear twice.
             show_string_format("zz1", "1");
             show_string("cd61");
         },
         {"cd60", "zz1", "cd61"}},
        {"the help page of -h alone is the file's", [] { show_help("hp"); }, {"hp"}},
        {"a topic is the user's", [] { show_help("qq"); }, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        captured_output out;
        ASSERT_EQ(load_strings(fixture), 1);
        r.lookups();
        std::vector<std::string> noted;
        for (std::size_t i = 0; i < missing_keys.count; ++i) {
            noted.emplace_back(missing_key(i));
        }
        EXPECT_EQ(noted, r.noted);
    }
}

// 298 lines is the largest file these tests load; one of 299 line breaks is refused, as
// FailedLoadsKeepTheirCodeAndPrintNothing checks.
TEST(StringTable, FullTableOf298Entries) {
    std::string fixture;
    for (int i = 0; i < 298; ++i) {
        // The keys k0, k1 and k2 take turns, so k2 stands at slots 2, 5 and so on up to 296: 99
        // matches spread over five bitmap words, which must come out in file order.
        fixture += ":k" + std::to_string(i % 3) + ":" + std::to_string(i) + "\n";
    }
    captured_output out;
    ASSERT_EQ(load_strings(fixture), 1);
    EXPECT_EQ(loaded_table.entry_count, 298);
    show_string("k2");
    std::string expected;
    for (int i = 2; i < 298; i += 3) {
        expected += std::to_string(i) + "\n";
    }
    EXPECT_EQ(out.text(), expected);
}

// A table of `count` entries whose key is "dr7" at the slots in `at` and another key at
// every other slot; each text names its slot.
std::string table_with_key_at(int count, const std::set<int>& at) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "k" + a string.
    std::string fixture;
    for (int i = 0; i < count; ++i) {
        // The other slots get k and their number, such as k12, so none of them can equal dr7.
        fixture += at.contains(i) ? ":dr7" : ":k";
        if (!at.contains(i)) {
            fixture += std::to_string(i);
        }
        fixture += ":slot ";
        fixture += std::to_string(i);
        fixture += '\n';
    }
    return fixture;
}

TEST(StringTable, MatchesAtTheEdgesOfTheLookupBlocks) {
    // The vector lookups take the entries 16, 32 or 64 at a time, the plain one 8 at a time in
    // groups of 32, and each writes 64 to a bitmap word: the last slot of a block, the first
    // of the next and the last entry are where an off-by-one would lose or invent a match.
    for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129, 298}) {
        std::set<int> at;
        std::string expected;
        for (int slot : {0,  3,  4,  7,  8,   15,  16,  31,  32,  33,  62,       63,
                         64, 65, 95, 96, 127, 128, 191, 192, 255, 256, count - 1}) {
            // Drops slots beyond the table and a last slot that is already listed: for count 64,
            // 63 is there before count - 1 repeats it. No listed slot that passes is above count -
            // 1, so the expected lines stay in ascending order, as the lookup writes them.
            if (slot < count && at.insert(slot).second) {
                expected += "slot ";
                expected += std::to_string(slot);
                expected += '\n';
            }
        }
        SCOPED_TRACE(count);
        EXPECT_EQ(lookup_output(table_with_key_at(count, at), [] { show_string("dr7"); }),
                  expected);
    }
}

TEST(StringTable, SlotsPastTheLastEntryNeverMatch) {
    // A table with the key in every slot, then smaller ones without it: what the larger one
    // left behind the last entry must never be taken.
    std::set<int> every;
    for (int i = 0; i < 298; ++i) {
        every.insert(i);
    }
    // A load does not clear the old entry records, it only sets the tags after the last entry to
    // unused_slot_tag. With 297 entries a single stale slot follows the last one; with 63 or 127
    // the stale slots begin inside a bitmap word.
    for (int count : {1, 63, 64, 65, 127, 128, 129, 297}) {
        SCOPED_TRACE(count);
        {
            // The inner block ends this capture before lookup_output starts its own.
            captured_output out;
            ASSERT_EQ(load_strings(table_with_key_at(298, every)), 1);
        }
        EXPECT_EQ(lookup_output(table_with_key_at(count, {}), [] { show_string("dr7"); }),
                  "Error: String not Found\n");
    }
}

TEST(StringTable, KnowsThePathItWasLoadedFrom) {
    temp_dir dir;
    const std::string path = dir.write("texts.str", ":k:v\n");
    ASSERT_EQ(load_string_table(path.c_str()), 1);
    EXPECT_EQ(std::string(loaded_table.path.data()), path);
    release_string_table();
    EXPECT_EQ(std::string(loaded_table.path.data()), "") << "released";
    // Loaded again so that the path is set before the failing load; otherwise the empty path below
    // could be left from the release.
    ASSERT_EQ(load_string_table(path.c_str()), 1);
    EXPECT_EQ(load_string_table(dir.file("missing.str").c_str()), 0);
    EXPECT_EQ(std::string(loaded_table.path.data()), "") << "a failed load after a loaded one";
    release_string_table();
}

TEST(StringTable, FailedLoadsKeepTheirCodeAndPrintNothing) {
    struct row {
        const char* name;
        std::string fixture;
        // The reader's result, kept in loaded_table.file after the load has returned 0: zero when
        // no line break was found, negative for a failure.
        int code;
    };
    const row rows[] = {
        {"empty", "", 0},
        {"no line break", ":zz0:title", 0},
        {"too many line breaks", std::string(299, '\n'), -8},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        captured_output out;
        // Watches standard output itself, beside the output channel that `out` covers. GoogleTest
        // allows one such capture at a time, so each row must end its own with GetCapturedStdout
        // before the next begins.
        testing::internal::CaptureStdout();
        EXPECT_EQ(load_strings(r.fixture), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the driver says what failed";
        EXPECT_EQ(loaded_table.file.code, r.code);
        EXPECT_EQ(out.text(), "");
    }
}

}  // namespace
