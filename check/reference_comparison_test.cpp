/*
 * Writes a translation and its reference to a temporary folder, runs the checker on the pair and
 * compares its report with the expected text. The helper loads the reference first, hands it to
 * the check and returns the status with the report. One pair of files is compared in full, with
 * and without its findings; a table of small pairs then tries the rules of the comparison, looking
 * at the end of the report alone.
 */
#include "check/reference_comparison.hpp"

#include <gtest/gtest.h>

#include <string>

#include "check/string_file_report.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/checked_report.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// The report on the translation `file` against `reference`, named fr.str and en.str.
struct compared {
    int status;
    std::string report;
};

compared compare(const std::string& file, const std::string& reference, bool summary_only = false) {
    temp_dir dir;
    dir.write("en.str", reference);
    dir.write("fr.str", file);
    // Both files go by their bare names, which the report repeats; with full paths the expected
    // texts would depend on where the temporary folder is.
    const working_folder inside(dir.path());
    // The entries of the reference are views into the buffer it keeps, so it must live until the
    // report is written.
    reference_file ref;
    read_outcome outcome;
    // The reference comes first because it is loaded through the program's one string table, which
    // take_reference releases again before the translation is checked. ASSERT_TRUE cannot stand
    // here: it returns without a value, and this function returns one.
    EXPECT_TRUE(take_reference("en.str", ref, outcome));
    memory_stream out;
    const int status = check_string_file("fr.str", out.get(), {&ref, summary_only});
    return {status, out.text()};
}

// Against the English file, zz0, hp and op have new texts, zz1 is left as it was, ex is missing
// and fr is added; hp has two entries here and three there.
const std::string french =
    ":zz0:Titre\n"
    ":zz1:Again?\n"
    ":hp:Aide, ligne un\n"
    ":hp:Aide, ligne deux\n"
    ":op:Les options\n"
    ":fr:Sur cette traduction\n";
const std::string english =
    ":zz0:Title\n"
    ":zz1:Again?\n"
    ":hp:Help, line one\n"
    ":hp:Help, line two\n"
    ":hp:Help, line three\n"
    ":ex:Examples\n"
    ":op:The options\n";
// The last line counts the keys of the reference: zz0, zz1, hp, ex and op make 5, and without zz1,
// still in English, and ex, missing, 3 remain. The added fr changes none of these numbers. The 177
// is another count: the 180 keys kavlor looks up, less zz0, zz1 and hp.
const std::string summary =
    "fr.str: loads, 6 entries under 5 keys\n"
    "fr.str: 6 of 298 line breaks; room for 292 more lines\n"
    "fr.str: missing keys (177 of 180): zz6, zz3-zz5, spf, dr0-dr15, al0-al15,\n"
    "fr.str:   dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15, cd1-cd20,\n"
    "fr.str:   cd51-cd70, id1-id20\n"
    "fr.str: help topics (only -h shows them): op, fr\n"
    "fr.str: 3 of 5 keys translated, 1 still as in en.str, 1 missing\n";

TEST(ReferenceComparison, ATranslationAgainstTheFileItTranslates) {
    const compared c = compare(french, english);
    // The missing keys of the file alone decide the status. A help page that wraps on
    // another number of lines is no finding.
    EXPECT_EQ(c.status, check_failed);
    // The whole report is compared, so a line too many, such as one about the differing number of
    // hp entries, fails the test too.
    EXPECT_EQ(c.report, summary +
                            "fr.str: lacks 1 key of en.str: ex\n"
                            "fr.str: has 1 key that en.str lacks: fr\n"
                            "fr.str:2: the text of zz1 is still as on line 2 of en.str\n");
}

// The same pair as above: the status must stay as it was while the three lines after the summary
// go.
TEST(ReferenceComparison, TheSummaryAlone) {
    const compared c = compare(french, english, true);
    EXPECT_EQ(c.status, check_failed);
    EXPECT_EQ(c.report, summary);
}

TEST(ReferenceComparison, Rows) {
    struct row {
        const char* name;
        std::string file;
        std::string reference;
        std::string comparison;  // the end of the report, from the translation's summary line
    };
    // A key counts as untranslated as soon as one of its texts is left, and counts once however
    // many are: "un" and "two" against "one" and "two" give 0 of 1 translated with one finding,
    // while two texts left in swapped order still give one key but two findings. A missing key is
    // counted apart: with zz0 translated and dr1 to dr3 missing, 4 - 0 - 3 leaves 1.
    const row rows[] = {
        {"the same file", ":zz0:T\n:op:O\n", ":zz0:T\n:op:O\n",
         "fr.str: 0 of 2 keys translated, 2 still as in en.str, 0 missing\n"
         "fr.str:1: the text of zz0 is still as on line 1 of en.str\n"
         "fr.str:2: the text of op is still as on line 2 of en.str\n"},
        {"every text translated", ":zz0:Titre\n:op:Options\n", ":zz0:Title\n:op:Choices\n",
         "fr.str: 2 of 2 keys translated, 0 still as in en.str, 0 missing\n"},
        // An empty text has nothing to translate.
        {"empty texts", ":zz0:\n:op:x\n", ":zz0:\n:op:y\n",
         "fr.str: 2 of 2 keys translated, 0 still as in en.str, 0 missing\n"},
        // Any of the key's texts, wherever it stands among them.
        {"a text of another line of the key", ":hp:b\n:hp:a\n", ":hp:a\n:hp:b\n",
         "fr.str: 0 of 1 key translated, 1 still as in en.str, 0 missing\n"
         "fr.str:1: the text of hp is still as on line 2 of en.str\n"
         "fr.str:2: the text of hp is still as on line 1 of en.str\n"},
        {"one of two texts left", ":hp:un\n:hp:two\n", ":hp:one\n:hp:two\n",
         "fr.str: 0 of 1 key translated, 1 still as in en.str, 0 missing\n"
         "fr.str:2: the text of hp is still as on line 2 of en.str\n"},
        {"a text of another key is no untranslated one", ":zz0:Again\n", ":zz0:T\n:zz1:Again\n",
         "fr.str: 1 of 2 keys translated, 0 still as in en.str, 1 missing\n"
         "fr.str: lacks 1 key of en.str: zz1\n"},
        {"lists join runs of keys", ":zz0:x\n:x1:a\n:x2:b\n:x3:c\n",
         ":zz0:y\n:dr1:a\n:dr2:b\n:dr3:c\n",
         "fr.str: 1 of 4 keys translated, 0 still as in en.str, 3 missing\n"
         "fr.str: lacks 3 keys of en.str: dr1-dr3\n"
         "fr.str: has 3 keys that en.str lacks: x1-x3\n"},
        // Help pages and titles wrap as the language needs; a profile's lines are its shape.
        {"a help topic of more entries", ":op:a\n:op:b\n", ":op:c\n",
         "fr.str: 1 of 1 key translated, 0 still as in en.str, 0 missing\n"},
        {"a title of more entries", ":zz0:a\n:zz0:b\n", ":zz0:c\n",
         "fr.str: 1 of 1 key translated, 0 still as in en.str, 0 missing\n"},
        {"the score line's texts make one line", ":spf:Note %s\n", ":spf:Score\n:spf: %s\n",
         "fr.str: 1 of 1 key translated, 0 still as in en.str, 0 missing\n"},
        {"a rating of more entries", ":dr5:a\n:dr5:b\n", ":dr5:c\n",
         "fr.str: 1 of 1 key translated, 0 still as in en.str, 0 missing\n"
         "fr.str:1: dr5 has 2 entries here and 1 in en.str; each is a line of the profile\n"},
        // At the translation's line, not the reference's.
        {"a rating of fewer entries", "# notes\n\n:dr5:a\n", ":dr5:b\n:dr5:c\n",
         "fr.str: 1 of 1 key translated, 0 still as in en.str, 0 missing\n"
         "fr.str:3: dr5 has 1 entry here and 2 in en.str; each is a line of the profile\n"},
        {"lines counted as an editor counts them", ":zz0:a\r\n:zz1:b\r\n", ":zz0:x\n\n:zz1:b\n",
         "fr.str: 1 of 2 keys translated, 1 still as in en.str, 0 missing\n"
         "fr.str:2: the text of zz1 is still as on line 3 of en.str\n"},
        // The line a text first stands on in the reference.
        {"the first line of a text the reference repeats", ":hp:a\n",
         ":zz0:x\n:hp:a\n:hp:b\n:hp:a\n",
         "fr.str: 0 of 2 keys translated, 1 still as in en.str, 1 missing\n"
         "fr.str: lacks 1 key of en.str: zz0\n"
         "fr.str:1: the text of hp is still as on line 2 of en.str\n"},
        // One list in file order, the translation's findings among the others.
        {"every finding in file order", ":zz0:Title\n:dr16:x\n:zz1:Again?\n",
         ":zz0:Title\n:zz1:Again?\n",
         "fr.str: 0 of 2 keys translated, 2 still as in en.str, 0 missing\n"
         "fr.str: has 1 key that en.str lacks: dr16\n"
         "fr.str:1: the text of zz0 is still as on line 1 of en.str\n"
         "fr.str:2: key \"dr16\" is not looked up; did you mean dr1, dr6, dr10 or 5 more?\n"
         "fr.str:3: the text of zz1 is still as on line 2 of en.str\n"},
        // Keys and texts of megabytes are compared whole and shown by their start.
        {"long keys", ":" + std::string(1000000, 'k') + ":a\n",
         ":" + std::string(1000000, 'k') + ":a\n:" + std::string(1000000, 'k') + "x:b\n",
         "fr.str: 0 of 2 keys translated, 1 still as in en.str, 1 missing\n"
         "fr.str: lacks 1 key of en.str: \"" +
             std::string(48, 'k') +
             "\"... (1000001 bytes)\n"
             "fr.str:1: the text of \"" +
             std::string(48, 'k') + "\"... (1000000 bytes) is still as on line 1 of en.str\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const compared c = compare(r.file, r.reference);
        // The leading line break ties the expected text to the start of a line, and matching at
        // the end lets nothing follow it. A row that expects the summary line alone thus shows
        // that the comparison adds no finding after it.
        EXPECT_TRUE(c.report.ends_with("\n" + r.comparison)) << c.report;
    }
}

}  // namespace
