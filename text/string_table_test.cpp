#include "text/string_table.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/capture.hpp"
#include "tests/support/source_tree.hpp"

namespace {

key_name name_of(std::string_view text) {
    key_name name{};
    text.copy(name.data(), name.size() - 1);
    return name;
}

// A list of known keys as a table is loaded with: the fixed keys, then `extra`, each at most
// seven bytes. It must outlive the table loaded with it.
struct test_keys {
    std::vector<key_name> names;

    explicit test_keys(std::initializer_list<std::string_view> extra = {})
        : names(fixed_key_names.begin(), fixed_key_names.end()) {
        for (const std::string_view key : extra) {
            names.push_back(name_of(key));
        }
    }
    // The number of `key`, which the list holds.
    key_number operator[](std::string_view key) const {
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (key_text(names[k]) == key) {
                return static_cast<key_number>(k);
            }
        }
        ADD_FAILURE() << "no test key " << key;
        return 0;
    }
};

// Loads the fixture with `keys`, runs one lookup and returns what it wrote.
template <typename Lookup>
std::string lookup_output(const std::string& fixture, const test_keys& keys, Lookup lookup) {
    captured_output out;
    EXPECT_EQ(load_strings(fixture, keys.names), 1);
    lookup();
    return out.text();
}

// What show_string of `key` writes with the fixture loaded and `key` known.
std::string shown(const std::string& fixture, std::string_view key) {
    const test_keys keys = std::find(fixed_key_names.begin(), fixed_key_names.end(),
                                     name_of(key)) != fixed_key_names.end()
                               ? test_keys{}
                               : test_keys{key};
    return lookup_output(fixture, keys, [&] { show_string(keys[key]); });
}

TEST(StringTable, EntryLines) {
    struct row {
        const char* name;
        std::string fixture;
        const char* key;
        std::string expected;
    };
    const std::string no_fallback = "Error: String not Found\n";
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
        {"... nor after the key's own bytes", std::string(":zz0\0junk:v\n", 12), "zz0",
         no_fallback},
        {"duplicates come in file order", ":k:1\n:x:no\n\n:k:2\n", "k", "1\n2\n"},
        {"percent signs are plain text", ":k:100% %s\n", "k", "100% %s\n"},
        {"bytes above 127 pass unchanged", ":k:\xff\x80\n", "k", "\xff\x80\n"},
        {"missing key shows zz3", ":zz3:none\n:zz3:here\n", "k", "none\nhere\n"},
        {"no zz3 either", ":a:b\n", "k", no_fallback},
        {"no entries at all", "\n\n", "k", no_fallback},
        {"a prefix of a key is another key", ":cd5:5\n:cd51:51\n", "cd5", "5\n"},
        {"... and the longer one itself", ":cd51:51\n:cd5:5\n", "cd51", "51\n"},
        {"a known key with more bytes after it", ":dr10x:no\n:dr10:yes\n", "dr10", "yes\n"},
        {"a key one digit longer", ":dr100:no\n:cd510:no\n:dr10:yes\n", "dr10", "yes\n"},
        {"zz00 is not zz0", ":zz00:no\n:zz0:yes\n", "zz0", "yes\n"},
        {"spfx is not spf", ":spfx:no\n:spf:yes\n", "spf", "yes\n"},
        {"a missing key falls back past a longer one", ":zz3x:no\n:zz3:yes\n", "q", "yes\n"},
        // Every known key is shorter than eight bytes; longer keys in the file, whatever their
        // first seven or eight bytes, are none of them.
        {"seven bytes is not eight", ":abcdefgh:no\n:abcdefg:yes\n:abcdefgh:no\n", "abcdefg",
         "yes\n"},
        {"nor nine", ":abcdefghi:no\n:abcdefg:yes\n", "abcdefg", "yes\n"},
        {"long keys that share eight bytes", ":abcdefghijkl1:no\n:abcdefghijkl2:no\n", "abcdefg",
         no_fallback},
        {"a long key that begins with a known one", ":zz0zz0zz0:no\n:zz0:yes\n", "zz0", "yes\n"},
        {"a long zz3 is no fallback", ":zz3456789:no\n", "k", no_fallback},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(shown(r.fixture, r.key), r.expected);
    }
}

// The texts of every entry whose key is exactly `key`, in file order: what a lookup of it
// must write, found by a plain walk over the entries.
std::vector<std::string_view> walked_texts(std::string_view key) {
    std::vector<std::string_view> texts;
    for (std::int32_t i = 0; i < loaded_table.entry_count; ++i) {
        const string_entry& entry = loaded_table.entries[static_cast<std::size_t>(i)];
        if (std::string_view(entry.key) == key) {
            texts.emplace_back(entry.text, entry.text_length);
        }
    }
    return texts;
}

// Files that try the resolving: the fixtures above and the fuzzer's seeds, and files of keys
// close to the known ones.
std::vector<std::string> hostile_files(const std::vector<std::string>& near_keys) {
    std::vector<std::string> files = {
        "",
        "\n\n",
        ":\n",
        "::\n:::\n",
        ":zz3:a\r\n:zz3:b\r\n",
        "\xEF\xBB\xBF:zz0:x\n:zz0:y\n",
        std::string(":zz0\0:x\n:zz1:a\0b\n", 16),
    };
    for (const auto& seed :
         std::filesystem::directory_iterator(source_path("fuzz/corpus/string_table"))) {
        std::ifstream in(seed.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every near key once, in file order and then backwards, so that each stands before and
    // after the keys it is near.
    std::string forwards;
    std::string backwards;
    for (std::size_t i = 0; i < near_keys.size(); ++i) {
        forwards += ":" + near_keys[i] + ":" + std::to_string(i) + "\n";
        backwards += ":" + near_keys[near_keys.size() - 1 - i] + ":" + std::to_string(i) + "\n";
        if ((i + 1) % 290 == 0 || i + 1 == near_keys.size()) {
            files.push_back(forwards);
            files.push_back(backwards);
            forwards.clear();
            backwards.clear();
        }
    }
    // One key 298 times, and two keys in turn.
    std::string one_key;
    std::string two_keys;
    for (int i = 0; i < 298; ++i) {
        one_key += ":dr7:" + std::to_string(i) + "\n";
        two_keys += (i % 2 == 0 ? ":cd5:" : ":cd51:") + std::to_string(i) + "\n";
    }
    files.push_back(one_key);
    files.push_back(two_keys);
    return files;
}

// Keys near `known`: each key, every prefix of it, it with bytes after it (up to and beyond
// eight bytes), and keys of nine or more bytes that agree with it in their first eight.
std::vector<std::string> keys_near(const std::vector<std::string>& known) {
    std::set<std::string> near;
    for (const std::string& key : known) {
        for (std::size_t length = 0; length <= key.size(); ++length) {
            near.insert(key.substr(0, length));
        }
        near.insert(key + "0");
        near.insert(key + " ");
        std::string padded = key;
        while (padded.size() < 8) {
            padded += 'x';
        }
        near.insert(padded);
        near.insert(padded + "A");
        near.insert(padded + "B");
    }
    return {near.begin(), near.end()};
}

TEST(StringTable, EveryKnownKeyHasTheTextsOfAPlainWalk) {
    // The program's own known keys are in profile/; these are of the same kinds: fixed keys,
    // a three-letter key, rating keys of one and two digits, and a key that is another's
    // prefix.
    const test_keys keys{"spf", "dr7", "dr10", "cd5", "cd51", "cd7", "id12", "tl15", "hp"};
    std::vector<std::string> known;
    for (const key_name& name : keys.names) {
        known.emplace_back(key_text(name));
    }
    // The prefixes of the known keys as known keys too: each is then a key that others begin
    // with.
    const test_keys prefixes{"",   "z", "zz", "s",   "sp", "d",  "dr",  "dr1", "c",
                             "cd", "i", "id", "id1", "t",  "tl", "tl1", "h"};
    for (const std::string& file : hostile_files(keys_near(known))) {
        for (const test_keys* list : {&keys, &prefixes}) {
            captured_output out;
            const int loaded = load_strings(file, list->names);
            for (std::size_t k = 0; k < list->names.size(); ++k) {
                const std::string_view key = key_text(list->names[k]);
                const std::span<const std::string_view> texts =
                    texts_of(static_cast<key_number>(k));
                const std::vector<std::string_view> resolved(texts.begin(), texts.end());
                ASSERT_EQ(resolved,
                          loaded == 1 ? walked_texts(key) : std::vector<std::string_view>{})
                    << "key \"" << key << "\" in " << testing::PrintToString(file);
            }
        }
    }
}

TEST(StringTable, NumbersBeyondTheListAreNoKey) {
    const test_keys keys{"k"};
    const std::string fixture = ":k:v\n:zz3:fallback\n";
    EXPECT_EQ(lookup_output(fixture, keys, [] { show_string(fixed_key_count + 1); }), "fallback\n");
    EXPECT_EQ(lookup_output(fixture, keys, [] { show_string(65535); }), "fallback\n");
    // Without the fixed keys there is no fallback either.
    captured_output out;
    const std::vector<key_name> only_k = {name_of("k")};
    ASSERT_EQ(load_strings(fixture, only_k), 1);
    show_string(0);
    show_string(1);
    EXPECT_EQ(out.text(), "v\nError: String not Found\n");
}

// The known keys of the tests below, at these numbers.
enum : key_number { test_k = fixed_key_count, test_q, test_spf, test_nope, test_cd60, test_cd61 };
const test_keys table_keys{"k", "q", "spf", "nope", "cd60", "cd61"};

TEST(StringTable, EachKindOfLookupAndItsFallback) {
    const std::string fixture =
        ":k:one\n:spf:score %s!\n:k:two\n:zz3:miss\n:zz3:again\n:hp:help\n:hpx:more\n:h:single\n";
    struct row {
        const char* name;
        void (*lookup)();
        std::string expected;
    };
    const row rows[] = {
        {"show_string", [] { show_string(test_k); }, "one\ntwo\n"},
        {"show_string miss", [] { show_string(test_q); }, "miss\nagain\n"},
        {"format", [] { show_string_format(test_spf, "3.7"); }, "score 3.7!"},
        {"format miss writes zz3 as lines, not formats",
         [] { show_string_format(test_nope, "3.7"); }, "miss\nagain\n"},
        {"two format misses in a row",
         [] {
             show_string_format(test_nope, "1");
             show_string_format(test_nope, "1");
         },
         "miss\nagain\nmiss\nagain\n"},
        {"help by two characters", [] { show_help("hp"); }, "help\nmore\n"},
        {"help topic beyond two characters", [] { show_help("hpzzz"); }, "help\nmore\n"},
        {"one-character topic matches only that key", [] { show_help("h"); }, "single\n"},
        {"help miss", [] { show_help("qq"); }, "miss\nagain\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(lookup_output(fixture, table_keys, r.lookup), r.expected);
    }
}

TEST(StringTable, FallbackWithoutZz3IsTheFixedLineForEveryLookup) {
    const std::string fixture = ":a:b\n";
    const std::string line = "Error: String not Found\n";
    EXPECT_EQ(lookup_output(fixture, table_keys, [] { show_string(test_q); }), line);
    EXPECT_EQ(lookup_output(fixture, table_keys, [] { show_string_format(test_spf, "1.0"); }),
              line);
    EXPECT_EQ(lookup_output(fixture, table_keys, [] { show_help("hp"); }), line);
    EXPECT_EQ(lookup_output(fixture, table_keys, [] { show_string(key_fallback); }), line);
}

TEST(StringTable, MissedKeysAreNotedOnceInTheOrderFirstMet) {
    const std::string fixture = ":k:one\n:spf:%s\n:zz3:miss\n:hx:help\n";
    struct row {
        const char* name;
        void (*lookups)();
        std::vector<std::string> noted;
    };
    const row rows[] = {
        {"hits note nothing",
         [] {
             show_string(test_k);
             show_string_format(test_spf, "1.0");
             show_help("hx");
         },
         {}},
        {"each kind of lookup",
         [] {
             show_string(test_q);
             show_string_format(test_nope, "1.0");
         },
         {"q", "nope"}},
        {"each key once, where first met",
         [] {
             show_string(test_cd60);
             show_string(key_question);
             show_string(test_cd60);
             show_string_format(key_question, "1");
             show_string(test_cd61);
         },
         {"cd60", "zz1", "cd61"}},
        {"the help page of -h alone is the file's", [] { show_help("hp"); }, {"hp"}},
        {"a topic is the user's", [] { show_help("qq"); }, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        captured_output out;
        ASSERT_EQ(load_strings(fixture, table_keys.names), 1);
        r.lookups();
        std::vector<std::string> noted;
        for (std::size_t i = 0; i < loaded_table.missing.count; ++i) {
            noted.emplace_back(missing_key(i));
        }
        EXPECT_EQ(noted, r.noted);
    }
}

TEST(StringTable, FullTableOf298Entries) {
    std::string fixture;
    for (int i = 0; i < 298; ++i) {
        fixture += ":k" + std::to_string(i % 3) + ":" + std::to_string(i) + "\n";
    }
    const test_keys keys{"k2"};
    captured_output out;
    ASSERT_EQ(load_strings(fixture, keys.names), 1);
    EXPECT_EQ(loaded_table.entry_count, 298);
    show_string(keys["k2"]);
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

const test_keys dr7_keys{"dr7"};

TEST(StringTable, MatchesWhereverTheyStand) {
    // The first entry, the last, and every place between where a count could be one off.
    for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129, 298}) {
        std::set<int> at;
        std::string expected;
        for (int slot : {0,  3,  4,  7,  8,   15,  16,  31,  32,  33,  62,       63,
                         64, 65, 95, 96, 127, 128, 191, 192, 255, 256, count - 1}) {
            if (slot < count && at.insert(slot).second) {
                expected += "slot ";
                expected += std::to_string(slot);
                expected += '\n';
            }
        }
        SCOPED_TRACE(count);
        EXPECT_EQ(lookup_output(table_with_key_at(count, at), dr7_keys,
                                [] { show_string(dr7_keys["dr7"]); }),
                  expected);
    }
}

TEST(StringTable, NothingOfAnEarlierLoadRemains) {
    // A table with the key in every slot, then smaller ones without it: nothing that the
    // larger one found may be taken.
    std::set<int> every;
    for (int i = 0; i < 298; ++i) {
        every.insert(i);
    }
    for (int count : {1, 63, 64, 65, 127, 128, 129, 297}) {
        SCOPED_TRACE(count);
        {
            captured_output out;
            ASSERT_EQ(load_strings(table_with_key_at(298, every), dr7_keys.names), 1);
        }
        EXPECT_EQ(lookup_output(table_with_key_at(count, {}), dr7_keys,
                                [] { show_string(dr7_keys["dr7"]); }),
                  "Error: String not Found\n");
    }
}

// The table knows its file by device and inode: by any path that names it, after a rename
// too, and no other file, nor one of the same name that took its place.
TEST(StringTable, KnowsTheFileItWasLoadedFrom) {
    temp_dir dir;
    const std::string path = dir.write("texts.str", ":k:v\n");
    const std::string other = dir.write("other.str", ":k:v\n");
    const test_keys keys;
    const auto names = [](const std::string& p) {
        struct stat facts {};
        return stat(p.c_str(), &facts) == 0 && loaded_from_file(facts.st_dev, facts.st_ino);
    };
    ASSERT_EQ(load_string_table(path.c_str(), keys.names), 1);
    ASSERT_EQ(link(path.c_str(), dir.file("hard.str").c_str()), 0);
    ASSERT_EQ(symlink("texts.str", dir.file("soft.str").c_str()), 0);
    EXPECT_TRUE(names(path));
    EXPECT_TRUE(names(dir.file("hard.str")));
    EXPECT_TRUE(names(dir.file("soft.str")));
    EXPECT_FALSE(names(other));
    ASSERT_EQ(rename(path.c_str(), dir.file("moved.str").c_str()), 0);
    EXPECT_TRUE(names(dir.file("moved.str"))) << "renamed";
    dir.write("texts.str", ":k:v\n");
    EXPECT_FALSE(names(path)) << "a new file under the old name";
    release_string_table();
    EXPECT_FALSE(names(dir.file("moved.str"))) << "released";
    ASSERT_EQ(load_string_table(dir.file("moved.str").c_str(), keys.names), 1);
    EXPECT_EQ(load_string_table(dir.file("missing.str").c_str(), keys.names), 0);
    EXPECT_FALSE(names(dir.file("moved.str"))) << "a failed load after a loaded one";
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
