/*
 * Runs the whole check on a small translation and its reference, both written to a temporary
 * directory, and looks at the end of the report, where the comparison stands. A helper loads the
 * reference first, hands it to the check and swaps the temporary path for a short name, so that
 * the expected lines can be written out in full. One case takes a mixed file through each kind of
 * comparison line; the table after it tries single rules one by one.
 */
#include "check/reference_comparison.hpp"

#include <gtest/gtest.h>

#include <string>

#include "check/string_file_report.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// The report on the translation `file` against `reference`, named fr.str and en.str.
struct compared {
    int status;
    std::string report;
};

compared compare(const std::string& file, const std::string& reference) {
    temp_dir dir;
    const std::string ref_path = dir.write("en.str", reference);
    const std::string path = dir.write("fr.str", file);
    reference_file ref;
    read_outcome outcome;
    EXPECT_TRUE(take_reference(ref_path.c_str(), ref, outcome));
    // take_reference has stored the temporary path as the name, and the comparison would print
    // that.
    ref.name = "en.str";
    memory_stream out;
    const int status = check_string_file(path.c_str(), out.get(), &ref);
    // The report names the file by its path, which differs with the temporary directory.
    return {status, replaced(out.text(), path, "fr.str")};
}

TEST(ReferenceComparison, ATranslationAgainstTheFileItTranslates) {
    const compared c = compare(
        ":zz0:Titre\n"
        ":zz1:Again?\n"
        ":hp:Aide, ligne un\n"
        ":hp:Aide, ligne deux\n"
        ":op:Les options\n"
        ":fr:Sur cette traduction\n",
        ":zz0:Title\n"
        ":zz1:Again?\n"
        ":hp:Help, line one\n"
        ":hp:Help, line two\n"
        ":hp:Help, line three\n"
        ":ex:Examples\n"
        ":op:The options\n");
    // After the report of the file alone, whose missing keys decide the status.
    EXPECT_EQ(c.status, check_failed);
    // The reference has five keys: zz0, zz1, hp, ex and op. ex is missing and zz1 is unchanged,
    // which leaves 5 - 1 - 1 = 3. hp counts as translated although it has one entry fewer, and fr,
    // which the reference lacks, enters no number of the summary.
    EXPECT_TRUE(
        c.report.ends_with("\nhelp topics (only -h shows them): op, fr\n"
                           "fr.str: lacks 1 key of en.str: ex\n"
                           "fr.str: has 1 key that en.str lacks: fr\n"
                           "fr.str:2: the text of zz1 is still as on line 2 of en.str\n"
                           "fr.str:3: hp has 2 entries here and 3 in en.str\n"
                           "fr.str: 3 of 5 keys translated, 1 still as in en.str, "
                           "1 missing\n"))
        << c.report;
}

TEST(ReferenceComparison, Rows) {
    struct row {
        const char* name;
        std::string file;
        std::string reference;
        std::string comparison;  // the end of the report: the comparison
    };
    const row rows[] = {
        {"the same file", ":zz0:T\n:op:O\n", ":zz0:T\n:op:O\n",
         "fr.str:1: the text of zz0 is still as on line 1 of en.str\n"
         "fr.str:2: the text of op is still as on line 2 of en.str\n"
         "fr.str: 0 of 2 keys translated, 2 still as in en.str, 0 missing\n"},
        {"every text translated", ":zz0:Titre\n:op:Options\n", ":zz0:Title\n:op:Choices\n",
         "fr.str: 2 of 2 keys translated, 0 still as in en.str, 0 missing\n"},
        // An empty text has nothing to translate.
        {"empty texts", ":zz0:\n:op:x\n", ":zz0:\n:op:y\n",
         "fr.str: 2 of 2 keys translated, 0 still as in en.str, 0 missing\n"},
        // Any of the key's texts, wherever it stands among them.
        {"a text of another line of the key", ":hp:b\n:hp:a\n", ":hp:a\n:hp:b\n",
         "fr.str:1: the text of hp is still as on line 2 of en.str\n"
         "fr.str:2: the text of hp is still as on line 1 of en.str\n"
         "fr.str: 0 of 1 key translated, 1 still as in en.str, 0 missing\n"},
        {"one of two texts left", ":hp:un\n:hp:two\n", ":hp:one\n:hp:two\n",
         "fr.str:2: the text of hp is still as on line 2 of en.str\n"
         "fr.str: 0 of 1 key translated, 1 still as in en.str, 0 missing\n"},
        {"a text of another key is no untranslated one", ":zz0:Again\n", ":zz0:T\n:zz1:Again\n",
         "fr.str: lacks 1 key of en.str: zz1\n"
         "fr.str: 1 of 2 keys translated, 0 still as in en.str, 1 missing\n"},
        {"lists join runs of keys", ":zz0:x\n:x1:a\n:x2:b\n:x3:c\n",
         ":zz0:y\n:dr1:a\n:dr2:b\n:dr3:c\n",
         "fr.str: lacks 3 keys of en.str: dr1-dr3\n"
         "fr.str: has 3 keys that en.str lacks: x1-x3\n"
         "fr.str: 1 of 4 keys translated, 0 still as in en.str, 3 missing\n"},
        {"more entries than the reference", ":op:a\n:op:b\n", ":op:c\n",
         "fr.str:1: op has 2 entries here and 1 in en.str\n"
         "fr.str: 1 of 1 key translated, 0 still as in en.str, 0 missing\n"},
        {"lines counted as an editor counts them", ":zz0:a\r\n:zz1:b\r\n", ":zz0:x\n\n:zz1:b\n",
         "fr.str:2: the text of zz1 is still as on line 3 of en.str\n"
         "fr.str: 1 of 2 keys translated, 1 still as in en.str, 0 missing\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const compared c = compare(r.file, r.reference);
        // Only the end is compared, because the report on the file alone comes first and these
        // short files lack nearly all of the looked-up keys.
        EXPECT_TRUE(c.report.ends_with(r.comparison)) << c.report;
    }
}

}  // namespace
