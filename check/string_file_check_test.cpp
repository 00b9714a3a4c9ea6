/*
 * Runs the checker in process on generated files, special files and the shipped string files, and
 * compares its exit status and report. Most cases go through check_contents, which writes the text
 * to a temporary file, and check_path, which captures the report and swaps the real path for x.str
 * so that the expected text can be fixed. Argument cases go through run_program_with, which
 * captures both streams. The checker fills and releases the process-wide string table, so results
 * are copied into strings before they are compared.
 */
#include "check/string_file_check.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/build_info.hpp"
#include "base/run_settings.hpp"
#include "profile/dice.hpp"
#include "profile/profile_report.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/every_key_file.hpp"
#include "tests/support/source_tree.hpp"
#include "tests/support/temp_dir.hpp"
#include "text/format_expansion.hpp"
#include "text/string_table.hpp"

namespace {

// Everything written to a memory stream while it is alive.
class memory_stream {
public:
    memory_stream() : stream_(open_memstream(&data_, &size_)) {}
    ~memory_stream() {
        // Closing comes first because it flushes and may still move the buffer; after that the
        // buffer belongs to the caller and has to be freed with free.
        std::fclose(stream_);
        std::free(data_);
    }
    // A copy would close the same stream twice, and the stream keeps the addresses of this
    // object's data_ and size_.
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;

    std::FILE* get() const { return stream_; }
    std::string text() {
        // The stream brings data_ and size_ up to date on a flush or close, so without this the
        // string could be built from old values.
        std::fflush(stream_);
        return std::string(data_, size_);
    }

private:
    // These two stand before stream_ because members are initialised in the order of declaration;
    // after it, their null and zero could overwrite what open_memstream had stored.
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_ = nullptr;
};

struct checked {
    int status;
    std::string report;
};

// Checks the file at `path`; the report names it "x.str" wherever it names the path.
checked check_path(const std::string& path) {
    memory_stream out;
    const int status = check_string_file(path.c_str(), out.get());
    return {status, replaced(out.text(), path, "x.str")};
}

// The folder object lives until check_path has returned, and the result owns its text, so nothing
// refers to the folder afterwards.
checked check_contents(const std::string& contents) {
    temp_dir dir;
    return check_path(dir.write("x.str", contents));
}

std::string repeat(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

TEST(CheckStringFile, WholeReportOfAFileThatLacksKeys) {
    // The comment line counts as a line break but not as an entry, which gives 11 breaks and 10
    // entries; zz0 stands twice, which leaves 9 keys. Six of these are looked up (zz0, zz1, spf,
    // dr0, dr1, dr2), so 180 - 6 = 174 are missing. dr1 and dr2 have empty texts and still count
    // as present.
    const checked c = check_contents(
        "# a start\n"
        ":zz0:Title\n"
        ":zz0:second title line\n"
        ":zz1:Again?\n"
        ":spf:Score %s\n"
        ":dr0:low\n"
        ":dr1:\n"
        ":dr2:\n"
        ":Zz0:typo\n"
        ":dr16:out of range\n"
        ":hpx:a topic\n");
    EXPECT_EQ(c.status, check_failed);
    // Missing keys keep the order of looked_up_keys, where zz6 comes before zz3; 3 is not 6 + 1,
    // so zz6 stays alone while zz3 to zz5 join. The first list line is 75 columns wide, and the
    // next item would take it past 76, so it moves to an indented line.
    EXPECT_EQ(c.report,
              "x.str: loads, 10 entries under 9 keys\n"
              "line breaks: 11 of 298\n"
              "missing keys (174 of 180): zz6, zz3-zz5, hp, cd1-cd20, cd51-cd70, id1-id20,\n"
              "  dr3-dr15, al0-al15, dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15\n"
              "help topics (only -h shows them): hpx\n"
              "likely typos (kavlor never looks them up): Zz0, dr16\n");
}

TEST(CheckStringFile, WholeReportOfACrLfFileWithABadScoreFormat) {
    // Four CR LF pairs make 8 line breaks. The final zz1 has no line break and is not read, so it
    // is listed as missing and just three keys are present: 180 - 3 = 177.
    const checked c = check_contents(
        ":zz0:Title\r\n"
        ":spf:score %d of %s and %s\r\n"
        "\r\n"
        ":hp:help\r\n"
        ":zz1:again");
    EXPECT_EQ(c.status, check_failed);
    // Both problems of the score text belong to one list, separated by a semicolon because the
    // first one holds a comma itself. The first item stays beside its label whatever its width;
    // wrapping starts with the second.
    EXPECT_EQ(c.report,
              "x.str: loads, 3 entries under 3 keys\n"
              "line breaks: 8 of 298\n"
              "the file holds 4 CR bytes: each CR LF pair counts as two line breaks\n"
              "to use LF alone: sed -i 's/\\r$//' x.str\n"
              "the last line has no line break, so it is not read\n"
              "missing keys (177 of 180): zz6, zz1, zz3-zz5, cd1-cd20, cd51-cd70, id1-id20,\n"
              "  dr0-dr15, al0-al15, dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15\n"
              "spf \"score %d of %s and %s\": 2 %s conversions, so the score is shown 2 times;\n"
              "  one % begins neither %s nor %% and is printed as it stands\n");
}

TEST(CheckStringFile, Fixtures) {
    struct row {
        const char* name;
        std::string contents;
        int status;
        std::vector<std::string> lines;  // each a whole line of the report
    };
    // Ends in a line break, so rows can append whole lines to it; the row that cuts off the last
    // character loses exactly its last key, tl15.
    const std::string complete = every_key_string_file();
    // 148 empty lines and one entry make 149 CR LF pairs, or 298 line breaks: the most a file with
    // such line ends can hold and still load.
    const std::string crlf_limit = repeat("\r\n", 148) + ":zz0:x\r\n";
    // A row that loads still expects check_failed when keys are missing, because the status
    // follows the missing keys and not the notes. In the row of the long list x and y alternate,
    // so no two neighbours share a stem and the list stays long enough to wrap.
    const row rows[] = {
        {"empty file",
         "",
         check_failed,
         {"x.str: does not load (error code 0): is empty", "line breaks: 0 of 298"}},
        {"no line break at all",
         ":zz0:title",
         check_failed,
         {"x.str: does not load (error code 0): holds no line break", "line breaks: 0 of 298",
          "the last line has no line break, so it is not read"}},
        {"298 line breaks load",
         repeat("\n", 298),
         check_failed,
         {"x.str: loads, 0 entries under 0 keys", "line breaks: 298 of 298"}},
        {"299 line breaks",
         repeat("\n", 299),
         check_failed,
         {"x.str: does not load (error code -8): holds 299 line breaks, more than 298",
          "line breaks: 299, over the limit of 298"}},
        {"150 CR LF lines",
         repeat(":zz0:x\r\n", 150),
         check_failed,
         {"x.str: does not load (error code -8): holds 300 line breaks, more than 298",
          "line breaks: 300, over the limit of 298",
          "the file holds 150 CR bytes: each CR LF pair counts as two line breaks",
          "to use LF alone: sed -i 's/\\r$//' x.str"}},
        {"CR bytes alone end lines too",
         ":zz0:a\r:zz1:b\r",
         check_failed,
         {"x.str: loads, 2 entries under 2 keys", "line breaks: 2 of 298",
          "the file holds 2 CR bytes: each CR LF pair counts as two line breaks"}},
        {"one CR byte",
         ":zz0:a\r\n",
         check_failed,
         {"line breaks: 2 of 298",
          "the file holds 1 CR byte: each CR LF pair counts as two line breaks"}},
        {"the limit in CR bytes",
         crlf_limit,
         check_failed,
         {"line breaks: 298 of 298",
          "the file holds 149 CR bytes: each CR LF pair counts as two line breaks"}},
        {"every key",
         complete,
         check_passed,
         {"x.str: loads, 180 entries under 180 keys", "missing keys: none"}},
        {"every key and help topics",
         complete + ":op:options\n:op:more\n:hpx:x\n",
         check_passed,
         {"x.str: loads, 183 entries under 182 keys", "help topics (only -h shows them): op, hpx"}},
        {"every key but the last line has no break",
         complete + ":hpx:x",
         check_passed,
         {"the last line has no line break, so it is not read", "missing keys: none"}},
        {"a key lost to a missing last line break",
         complete.substr(0, complete.size() - 1),
         check_failed,
         {"missing keys (1 of 180): tl15"}},
        {"keys that do not read plainly are quoted",
         complete + ": dr3:x\n::x\n:a,b:x\n:\t\"\\:x\n",
         check_passed,
         {"help topics (only -h shows them): \" dr3\", \"\", \"a,b\", \"\\x09\\\"\\\\\""}},
        {"runs of unreached keys join",
         complete + ":dr16:x\n:dr17:x\n:dr18:x\n:cd0:x\n",
         check_passed,
         {"likely typos (kavlor never looks them up): dr16-dr18, cd0"}},
        {"a long list wraps",
         ":x1:\n:y1:\n:x2:\n:y2:\n:x3:\n:y3:\n:x4:\n:y4:\n:x5:\n:y5:\n:x6:\n"
         ":y6:\n:x7:\n:y7:\n:x8:\n:y8:\n",
         check_failed,
         {"help topics (only -h shows them): x1, y1, x2, y2, x3, y3, x4, y4, x5, y5,",
          "  x6, y6, x7, y7, x8, y8"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const checked c = check_contents(r.contents);
        EXPECT_EQ(c.status, r.status) << c.report;
        for (const std::string& line : r.lines) {
            // The line break put before the report lets its first line match like the others, and
            // those around the wanted line make it match whole lines only: "line breaks: 2 of 298"
            // is not found inside a longer line.
            EXPECT_NE(("\n" + c.report).find("\n" + line + "\n"), std::string::npos)
                << "no line: " << line << "\nin:\n"
                << c.report;
        }
    }
}

TEST(CheckStringFile, ScoreFormats) {
    struct row {
        const char* text;
        const char* note;  // nullptr when the text shows the score once as written
    };
    // A doubled percent sign is taken as a pair, so the second row has one conversion and no stray
    // sign. %S is not %s, and a width with too many digits makes the whole conversion count as a
    // stray percent sign.
    const row rows[] = {
        {"score %s", nullptr},
        {"%-6.3s %% of 5", nullptr},
        {"", "no %s, so the score is not shown"},
        {"no conversion", "no %s, so the score is not shown"},
        {"%d",
         "no %s, so the score is not shown; one % begins neither %s nor %% and is printed "
         "as it stands"},
        {"%s%s", "2 %s conversions, so the score is shown 2 times"},
        {"%s 100%", "one % begins neither %s nor %% and is printed as it stands"},
        {"%s % %S", "2 % begin neither %s nor %% and are printed as they stand"},
        {"%99999999999s",
         "no %s, so the score is not shown; one % begins neither %s nor %% and "
         "is printed as it stands"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const std::string entry = std::string(":spf:") + r.text + "\n";
        // The complete file brings an spf entry of its own, and the checker looks at every spf
        // entry, not just the first. That one shows the score once and adds no note, so a note
        // found here comes from the row's text. The other keys are all present, which lets the
        // status be check_passed.
        const checked c = check_contents(entry + every_key_string_file());
        // A wrapped line starts with two spaces, one from the indent and one from the item itself.
        // Putting a single space for the break and both of them restores the list as it would read
        // on one line.
        const std::string report = replaced(c.report, "\n  ", " ");  // wrapped lines joined
        const std::string note = std::string("spf \"") + r.text + "\": " + (r.note ? r.note : "");
        if (r.note == nullptr) {
            EXPECT_EQ(report.find("spf \""), std::string::npos) << c.report;
        } else {
            EXPECT_NE(report.find("\n" + note + "\n"), std::string::npos) << c.report;
        }
        EXPECT_EQ(c.status, check_passed);  // a note, not a failure
    }
}

TEST(CheckStringFile, FilesThatAreNoStringFilesEndAtOnce) {
    temp_dir dir;
    // A blocking open for reading would wait here until a writer came, so a checker that opened
    // the file that way would hang instead of failing.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string fed_fifo = dir.file("fed-fifo");
    ASSERT_EQ(mkfifo(fed_fifo.c_str(), 0600), 0);
    // Opening for both reading and writing works on Linux without a partner at the other end; a
    // non-blocking open for writing alone would fail because nobody reads. The descriptor stays
    // open through the loop, since the seven bytes in the pipe would be lost once no end was open.
    const int writer = open(fed_fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, ":zz0:x\n", 7), 7);
    // A terabyte of nothing: no buffer can hold it, and nothing of it is read.
    const std::string sparse = dir.write("sparse", "");
    // The shift is done in off_t because 40 places are more than an int has. Growing a file this
    // way leaves a hole, which takes up next to no disk space where the file system supports it.
    ASSERT_EQ(truncate(sparse.c_str(), off_t{1} << 40), 0);
    struct row {
        const char* name;
        std::string path;
        std::string report;
    };
    // Reports are compared whole, which also shows that no line break count follows:
    // check_string_file writes one after a failed load only for a regular file with code 0 or
    // read_too_many_lines.
    const row rows[] = {
        {"missing", dir.file("absent.str"),
         "x.str: does not load (error code -1): No such file or directory\n"},
        {"FIFO without a writer", fifo,
         "x.str: does not load (error code -2): is a FIFO, not a regular file\n"},
        {"FIFO with a writer", fed_fifo,
         "x.str: does not load (error code -2): is a FIFO, not a regular file\n"},
        {"endless zeros", "/dev/zero",
         "x.str: does not load (error code 0): is a character device, not a regular file\n"},
        {"endless random bytes", "/dev/urandom",
         "x.str: does not load (error code 0): is a character device, not a regular file\n"},
        {"sparse terabyte", sparse,
         "x.str: does not load (error code -5): is too large for memory\n"},
        // Files of no size that fail at the read, not empty ones.
        {"a directory of no size", "/proc/self",
         "x.str: does not load (error code -6): is a directory\n"},
        {"a file of no size that cannot be read", "/proc/self/mem",
         "x.str: does not load (error code -6): Input/output error\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.path.starts_with("/proc/") && access(r.path.c_str(), R_OK) != 0) {
            continue;  // no /proc here
        }
        const checked c = check_path(r.path);
        EXPECT_EQ(c.status, check_failed);
        EXPECT_EQ(c.report, r.report);
    }
    close(writer);
    // The step at which a directory fails, and so its code, depends on the file system.
    const checked c = check_path(dir.path());
    EXPECT_EQ(c.status, check_failed);
    // Only the start up to the minus sign and the end are compared, so any negative code is
    // accepted between them.
    EXPECT_EQ(c.report.find("x.str: does not load (error code -"), 0u) << c.report;
    EXPECT_TRUE(c.report.ends_with("): is a directory\n")) << c.report;
}

TEST(CheckStringFile, HelpTopicsAndLikelyTypos) {
    struct row {
        const char* key;
        bool typo;
    };
    // A key is a likely typo when its lower-case form is looked up (Dr5 gives dr5) or when its
    // stem is: dr16 gives dr, and id-1 gives id because the minus sign is dropped with the digits.
    // A bare dr has no digits and so no stem, and the stem of x7 is unknown, which makes both help
    // topics.
    const row rows[] = {
        {"op", false},  {"hpx", false},  {"he", false},  {"dr", false},  {"zz", false},
        {"h", false},   {"spfx", false}, {"x7", false},  {"dr16", true}, {"cd71", true},
        {"cd0", true},  {"zz7", true},   {"Dr5", true},  {"DR5", true},  {"SPF", true},
        {"Hp", true},   {"ZZ1", true},   {"id-1", true}, {"dv00", true}, {"tl99", true},
        {"al-0", true}, {"id21", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.key);
        // One key is added at a time, so the expected list line holds that key alone; put
        // together, neighbours such as dr16 and dr17 would be joined into one item.
        const checked c = check_contents(every_key_string_file() + ":" + r.key + ":x\n");
        EXPECT_EQ(c.status, check_passed);
        const std::string topic =
            "\nhelp topics (only -h shows them): " + std::string(r.key) + "\n";
        const std::string typo =
            "\nlikely typos (kavlor never looks them up): " + std::string(r.key) + "\n";
        // The key has to stand in the right list and must not stand in the other one as well.
        EXPECT_EQ(c.report.find(r.typo ? typo : topic) != std::string::npos, true) << c.report;
        EXPECT_EQ(c.report.find(r.typo ? topic : typo), std::string::npos) << c.report;
    }
}

TEST(CheckStringFile, TextsWiderThanATerminalLine) {
    const std::string wide(77, 'w');
    const std::string fits(76, 'f');
    std::string accented;  // 76 characters of two bytes each: fits
    for (int i = 0; i < 76; ++i) {
        accented += "\xc3\xa9";
    }
    const checked c = check_contents(
        "# notes count lines from 1\n"
        ":zz0:" +
        fits +
        "\n"
        ":zz1:" +
        wide +
        "\n"
        "\n"
        ":hp:" +
        accented +
        "\n"
        ":op:" +
        accented +
        "e\n"
        ":a b:" +
        std::string(200, '-') + "\r\n");
    const std::vector<std::string> notes = {
        "note: line 3: the text of zz1 is 77 columns wide, more than 76",
        "note: line 6: the text of op is 77 columns wide, more than 76",
        "note: line 7: the text of \"a b\" is 200 columns wide, more than 76",
    };
    std::vector<std::string> found;
    // Takes each note from its first word to the end of its line. Comparing the full list
    // afterwards also shows that the texts that fit have no note and that the notes follow file
    // order.
    for (std::size_t at = c.report.find("note: "); at != std::string::npos;
         at = c.report.find("note: ", at + 1)) {
        found.push_back(c.report.substr(at, c.report.find('\n', at) - at));
    }
    EXPECT_EQ(found, notes) << c.report;
}

TEST(CheckStringFile, LeavesTheTableReleased) {
    reset_program_state();
    // This file has every key, so the release at the end of a passing check is the one tested, not
    // the one after a failed load.
    check_contents(every_key_string_file());
    EXPECT_EQ(strings.entry_count, 0);
    EXPECT_EQ(strings.text_buffer, nullptr);
}

TEST(ShippedStringFiles, EveryOnePassesTheCheck) {
    // Each loads within the line breaks, has every key, one %s in its score format, no CR,
    // nothing after its last line break and no text wider than a terminal line.
    for (const std::string& shipped : shipped_string_file_paths()) {
        SCOPED_TRACE(shipped);
        ASSERT_TRUE(std::filesystem::exists(shipped));
        const checked c = check_path(shipped);
        EXPECT_EQ(c.status, check_passed) << c.report;
        EXPECT_NE(c.report.find("\nmissing keys: none\n"), std::string::npos) << c.report;
        // These mark the score note, the carriage return count, the unread last line and the note
        // on a wide text. None of them changes the status, so check_passed alone would not show
        // that they are absent.
        for (const char* problem : {"spf \"", "CR ", "not read", "note: "}) {
            EXPECT_EQ(c.report.find(problem), std::string::npos) << problem << c.report;
        }
    }
}

// The views point into the caller's text, which has to outlive them. A last piece without a line
// break is dropped: "a\nb" gives just "a".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

TEST(ShippedStringFiles, EveryRolledProfileShowsItsTexts) {
    // Thousands of profiles in both modes: a rare condition comes once in twenty, so every
    // key gets its turn. None may show the missing-text fallback, and no line, the score line
    // with its number included, may be wider than 76 columns.
    for (const std::string& path : shipped_string_file_paths()) {
        for (const bool alt : {false, true}) {
            SCOPED_TRACE(path + (alt ? ", short mode" : ""));
            // Made anew for each file and mode, so that the captured text starts with the fallback
            // and its length can serve as the offset of the first profile.
            captured_output out;
            ASSERT_EQ(load_string_table(path.c_str()), 1);
            show_string("zz3");
            const std::string fallback = out.text();
            const std::vector<std::string_view> fallback_lines = lines_of(fallback);
            // With no fallback lines the comparison below would have only the fixed error message
            // to look for and could pass without testing much.
            ASSERT_FALSE(fallback_lines.empty());
            settings.alt_mode = alt;
            // The same seed for each file and mode makes a failure repeatable and gives all of
            // them the same start.
            seed_dice(20261220);
            for (int i = 0; i < 5000; ++i) {
                profile_step();
            }
            const std::string all = out.text();
            int missing = 0;
            int wide = 0;
            // Skips the fallback printed on purpose above; without that its own lines would be
            // counted as missing texts.
            for (const std::string_view line :
                 lines_of(std::string_view(all).substr(fallback.size()))) {
                const bool fell_back = line == "Error: String not Found" ||
                                       std::find(fallback_lines.begin(), fallback_lines.end(),
                                                 line) != fallback_lines.end();
                // Every hit is counted but only the first three are reported: 500 hits give three
                // messages here, and the check after the loop shows the number 500.
                if (fell_back && ++missing <= 3) {
                    ADD_FAILURE() << "the fallback shows: " << line;
                }
                if (utf8_width(line) > 76 && ++wide <= 3) {
                    ADD_FAILURE() << utf8_width(line) << " columns: " << line;
                }
            }
            EXPECT_EQ(missing, 0);
            EXPECT_EQ(wide, 0);
        }
    }
}

TEST(Utf8Width, CharactersNotBytes) {
    struct row {
        const char* text;
        std::size_t width;
    };
    // In the fourth row five of the eight bytes are continuation bytes, which leaves 3 columns.
    // 0xFF and 0xFE both have their top two bits set, so neither is taken for a continuation byte.
    const row rows[] = {
        {"", 0},
        {"Drive: none", 11},
        {"F\xC3\xBChrung", 7},                    // ü: two bytes, one column
        {"\xC3\x9F\xE2\x82\xAC\xE2\x80\x93", 3},  // ß, the euro sign and an en dash
        {"\xFF\xFE", 2},                          // no UTF-8: a column each
    };
    for (const row& r : rows) {
        EXPECT_EQ(utf8_width(r.text), r.width) << r.text;
    }
}

TEST(LookedUpKeys, FixedKeysThenRatingKeysEachOnce) {
    const std::vector<std::string> keys = looked_up_keys();
    // The rating keys are 20 + 20 cd keys, 20 id keys and seven stems of 16 keys each, 172 in all.
    // The test has to stop here on a wrong size, because a list of fewer than eight keys would
    // make the range below run past its end.
    ASSERT_EQ(keys.size(), 180u);  // seven fixed keys, spf and 172 rating keys
    // A set drops duplicates, so equal sizes mean that each key occurs once.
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

TEST(JoinKeyRuns, Rows) {
    struct row {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> items;
    };
    // A lone zero counts as a number, so dv0 and dv1 join, while dr00 and dr01 have a leading zero
    // and stay apart. Numbers are split off up to nine digits; the ten of x1234567890 are too
    // many, so it is treated as a key without a number.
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
    // The name printed with a mismatch identifies the row, and the rows after it still run.
    for (const row& r : rows) {
        EXPECT_EQ(join_key_runs(r.keys), r.items) << r.name;
    }
}

// Runs the program with these arguments; returns its status, and what it wrote to each
// stream.
struct program_run {
    int status;
    std::string out;
    std::string err;
};

program_run run_program_with(std::vector<std::string> args) {
    // The name goes in before any pointer is taken, because an insertion can move the strings and
    // leave earlier pointers dangling. From then on args must stay unchanged.
    args.insert(args.begin(), "kavlor-check");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // Ends the array with a null pointer as main's argv does; argc is taken from args and so does
    // not count it.
    argv.push_back(nullptr);
    memory_stream out;
    memory_stream err;
    const int status =
        run_check_program(static_cast<int>(args.size()), argv.data(), out.get(), err.get());
    return {status, out.text(), err.text()};
}

TEST(RunCheckProgram, Arguments) {
    temp_dir dir;
    const std::string good = dir.write("good.str", every_key_string_file());
    // This file exists, so the row that names it without -- fails because of how the argument is
    // read and not because the file is absent.
    dir.write("-x.str", every_key_string_file());
    const std::string usage =
        "usage: kavlor-check [--] [FILE]  (FILE: kavlor.str if none is given)\n"
        "       kavlor-check -h | --help | --version\n";
    const std::string version = "kavlor-check " + std::string(kavlor_version) + "\n";
    const std::string report = "loads, 180 entries";  // any report of the good file
    struct row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;  // the whole of it, or the part that a report must hold
        std::string err;
    };
    // Help and version are only noted while the arguments are read, so help wins in either order,
    // whereas an unknown option or a second file ends the run at once. After -- even -h is a file
    // name, and no such file exists here.
    const row rows[] = {
        {"a file", {good}, check_passed, report, ""},
        {"-h", {"-h"}, check_passed, usage, ""},
        {"--help", {"--help"}, check_passed, usage, ""},
        {"help beside a file", {good, "--help"}, check_passed, usage, ""},
        {"version", {"--version"}, check_passed, version, ""},
        {"help before version", {"--version", "-h"}, check_passed, usage, ""},
        {"-- ends the options", {"--", good}, check_passed, report, ""},
        {"-- before a file named like an option", {"--", "-x.str"}, check_passed, report, ""},
        {"-- then -h is a file", {"--", "-h"}, check_failed, "-h: does not load", ""},
        {"two files",
         {good, good},
         check_usage_error,
         "",
         "kavlor-check: more than one file given\n" + usage},
        {"unknown option",
         {"-x"},
         check_usage_error,
         "",
         "kavlor-check: unknown option -x\n" + usage},
        {"a file named like an option, without --",
         {"-x.str"},
         check_usage_error,
         "",
         "kavlor-check: unknown option -x.str\n" + usage},
        {"a lone dash", {"-"}, check_usage_error, "", "kavlor-check: unknown option -\n" + usage},
        {"an option after a file",
         {good, "-help"},
         check_usage_error,
         "",
         "kavlor-check: unknown option -help\n" + usage},
        {"a missing file", {dir.file("none.str")}, check_failed, "does not load", ""},
    };
    // Relative names are looked up in the test folder.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process and is put back after the loop. The loop
    // uses only EXPECT checks, which carry on after a failure, so a mismatch does not skip that
    // step.
    std::filesystem::current_path(dir.path());
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const program_run run = run_program_with(r.args);
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.err, r.err);
        // A trailing line break marks an expected text as complete. An empty one is compared
        // exactly too, because a search for an empty string would succeed in any output.
        if (r.out.ends_with('\n') || r.out.empty()) {
            EXPECT_EQ(run.out, r.out);
        } else {
            EXPECT_NE(run.out.find(r.out), std::string::npos) << run.out;
        }
    }
    std::filesystem::current_path(before);
}

TEST(RunCheckProgram, OutputThatCannotBeWritten) {
    temp_dir dir;
    // With every key present the check itself passes, so check_failed below can only come from the
    // output.
    const std::string good = dir.write("good.str", every_key_string_file());
    std::vector<std::string> args = {"kavlor-check", good};
    char* argv[] = {args[0].data(), args[1].data(), nullptr};
    // Each write to this device fails for lack of space. The short report waits in the stream's
    // buffer at first, so the error comes to light at the flush that run_check_program does before
    // it returns.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    memory_stream err;
    EXPECT_EQ(run_check_program(2, argv, full, err.get()), check_failed);
    std::fclose(full);
    EXPECT_EQ(err.text(), "kavlor-check: cannot write output\n");
}

}  // namespace
