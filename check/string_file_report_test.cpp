/*
 * Feeds made-up string files and odd paths to the checker, then compares the text it writes and
 * the status it returns with what is expected. Contents go through check_contents and paths
 * through check_path; both give back a status and a report that calls the file x.str. Reports are
 * compared whole where the order and wrapping of lines matter, and searched for single whole lines
 * in the tables of cases. Many cases start from every_key_string_file and spoil one place in it,
 * so that no other finding gets in the way. Tests about the file's real name call
 * check_string_file itself from a changed working directory. The string table is shared by the
 * whole process, so the last test looks at what a check leaves in it.
 */
#include "check/string_file_report.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/printable_name.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/checked_report.hpp"
#include "tests/support/every_key_file.hpp"
#include "tests/support/temp_dir.hpp"
#include "text/string_table.hpp"

namespace {

TEST(CheckStringFile, WholeReportOfAFileThatLacksKeys) {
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
    // Ten entries make nine keys because zz0 has two lines. Seven of the 180 wanted keys are
    // found, which leaves 173: zz0, zz1, spf, dr0, dr1, dr2, and hp, which counts as present
    // because hpx begins with the same two bytes. Zz0 gets the wording about case, as zz0 has an
    // entry and is not missing. For dr16 the missing keys one edit away are dr6 and dr10 to dr15:
    // three are named and the other four counted. dr1 is as near, but it has an entry.
    EXPECT_EQ(c.report,
              "x.str: loads, 10 entries under 9 keys\n"
              "x.str: 11 of 298 line breaks; room for 287 more lines\n"
              // Every line begins with the file's name, those a list wraps onto too.
              "x.str: missing keys (173 of 180): zz6, zz3-zz5, dr3-dr15, al0-al15,\n"
              "x.str:   dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15, cd1-cd20,\n"
              "x.str:   cd51-cd70, id1-id20\n"
              "x.str: help topics (only -h shows them): hpx\n"
              "x.str:9: key \"Zz0\" is not looked up: keys are case sensitive, and kavlor "
              "looks up zz0\n"
              "x.str:10: key \"dr16\" is not looked up; did you mean dr6, dr10, dr11 or 4 "
              "more?\n");
}

TEST(CheckStringFile, WholeReportOfACrLfFileWithABadScoreFormat) {
    const checked c = check_contents(
        ":zz0:Title\r\n"
        ":spf:score %d of %s and %s\r\n"
        "\r\n"
        ":hp:help\r\n"
        ":zz1:again");
    EXPECT_EQ(c.status, check_failed);
    // Four CR LF pairs count as 8 line breaks and end more lines than other breaks do (8 - 2 * 4 =
    // 0), so room is (298 - 8) / 2 = 145 lines. The zz1 on the unread last line is no entry, hence
    // 3 entries and zz1 among the missing keys. In the score line %d is both the one stray % and
    // the one conversion of another letter. As the strays do not outnumber such conversions, the
    // advice is "did you mean %s?" without "write %% for a %".
    EXPECT_EQ(c.report,
              "x.str: loads, 3 entries under 3 keys\n"
              "x.str: 8 of 298 line breaks; room for 145 more lines ending in CR LF\n"
              "x.str: holds 4 CR bytes; each CR LF pair counts as two line breaks\n"
              "x.str: to use LF alone: sed -i 's/\\r$//' x.str\n"
              "x.str: missing keys (177 of 180): zz6, zz1, zz3-zz5, dr0-dr15, al0-al15,\n"
              "x.str:   dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15, cd1-cd20,\n"
              "x.str:   cd51-cd70, id1-id20\n"
              // Lines as an editor counts them: each CR LF pair ends one.
              "x.str:2: spf \"score %d of %s and %s\": the score is shown 2 times; one % begins "
              "neither %s nor %% and is printed as it stands; did you mean %s?\n"
              "x.str:5: the last line has no line break, so it is not read\n");
}

TEST(CheckStringFile, WholeReportOfACrLfFileInLatin1) {
    // Both fixes, in the order they read best: the line ends with the line breaks, then the
    // encoding with the findings about the file.
    const checked c = check_contents(":zz0:\xE9t\xE9\r\n:zz1:y\r\n");
    // Room is (298 - 4) / 2 = 147 lines. The finding stands at column 6 because the five bytes of
    // ":zz0:" come before the first E9, and the second E9 is the "1 more byte". No byte lies from
    // 80 to 9F, so the command names Latin-1 and not Windows-1252. A finding about the line
    // follows although there is one about the file, since up to three such lines are still named.
    EXPECT_EQ(c.report,
              "x.str: loads, 2 entries under 2 keys\n"
              "x.str: 4 of 298 line breaks; room for 147 more lines ending in CR LF\n"
              "x.str: holds 2 CR bytes; each CR LF pair counts as two line breaks\n"
              "x.str: to use LF alone: sed -i 's/\\r$//' x.str\n"
              "x.str: missing keys (178 of 180): zz6, zz3-zz5, spf, hp, dr0-dr15, al0-al15,\n"
              "x.str:   dv0-dv15, st0-st15, ld0-ld15, re0-re15, tl0-tl15, cd1-cd20,\n"
              "x.str:   cd51-cd70, id1-id20\n"
              "x.str: is not UTF-8: 1 line holds bytes that are not valid UTF-8, and none holds "
              "UTF-8 beyond ASCII\n"
              "x.str: to convert it from Latin-1: iconv -f ISO-8859-1 -t UTF-8 x.str >x.str.utf8 "
              "&& mv x.str.utf8 x.str\n"
              "x.str:1:6: \\xE9 and 1 more byte of the line are not valid UTF-8; kavlor shows "
              "them as they stand\n");
}

TEST(CheckStringFile, TheSummaryAlone) {
    // What a translator reads to see how far the work has come: the lines that name no line.
    const std::string file = replaced(every_key_string_file(), ":dv10:", ":dv10 :") + ":op:x\n";
    // The space makes "dv10 " a key of its own, so its line still counts as an entry: 180 and op
    // make 181 entries under 181 keys, while dv10 itself is missing. The misspelt key gives the
    // full report a finding about a line, which the summary must leave out.
    const checked full = check_contents(file);
    const checked summary = check_contents(file, true);
    const std::string lines =
        "x.str: loads, 181 entries under 181 keys\n"
        "x.str: 181 of 298 line breaks; room for 117 more lines\n"
        "x.str: missing keys (1 of 180): dv10\n"
        "x.str: help topics (only -h shows them): op\n";
    EXPECT_EQ(summary.report, lines);
    // The full report has to be the summary followed by the findings, so a line that moved from
    // one part to the other would fail here. The status is the same for both, as leaving the
    // findings out does not change the result.
    EXPECT_EQ(full.report,
              lines + "x.str:51: key \"dv10 \" ends with a space; kavlor looks up \"dv10\"\n");
    EXPECT_EQ(summary.status, check_failed);
    EXPECT_EQ(full.status, check_failed);
    // A file that does not load: why, its line breaks, and the CRs that cost it the load,
    // with their fix.
    const checked refused = check_contents(repeat(":zz0:x\r\n", 150) + "tail", true);
    // 150 CR LF pairs make 300 line breaks, 2 over the limit, but only 150 with LF alone, so the
    // command is offered. The unread "tail" would give a finding about its line, and the exact
    // comparison shows that the summary holds none.
    EXPECT_EQ(refused.report,
              "x.str: does not load (error code -8): holds 300 line breaks, more than 298\n"
              "x.str: 300 line breaks, 2 over the limit of 298\n"
              "x.str: holds 150 CR bytes; each CR LF pair counts as two line breaks\n"
              "x.str: to use LF alone: sed -i 's/\\r$//' x.str\n");
}

TEST(CheckStringFile, AWrappedListHoldsItsLinesTo76Columns) {
    // Topics of three letters, and one of seven that fits on a line only where it reaches
    // 76 columns at most: every line of the list begins with the file's name and counts it.
    std::vector<std::string> topics;
    // Four first letters with twelve second ones make 48 topics. None begins like a key that
    // kavlor looks up, so they all end up in the list of help topics and give no findings about
    // lines.
    for (const char first : std::string_view("abcd")) {
        for (const char second : std::string_view("klmnopqrstuv")) {
            topics.push_back(std::string("q") + first + second);
        }
    }
    // The sizes are chosen for where the lines break. Index 32 puts the long topic right after the
    // 7 + 13 + 12 topics of the first three lines, and 44 short topics let the last line end at
    // exactly 76 columns. Other numbers would no longer test the limit from both sides.
    topics.resize(44);
    topics.insert(topics.begin() + 32, "qwxyzab");
    std::string file = every_key_string_file();
    for (const std::string& topic : topics) {
        file += ":" + topic + ":x\n";
    }
    const checked c = check_contents(file);
    // The name takes 7 columns and the label 33, so seven topics of 5 columns, with space and
    // comma, reach 75 and an eighth would reach 80. Later lines start at 8 columns. The third
    // holds twelve topics, 68 columns, and " qwxyzab," would take it to 77, one too many. The last
    // one is 8 + 9 + 11 * 5 + 4 = 76, as its final topic has no comma, and it must not wrap.
    EXPECT_TRUE(c.report.ends_with(
        "x.str: help topics (only -h shows them): qak, qal, qam, qan, qao, qap, qaq,\n"
        "x.str:   qar, qas, qat, qau, qav, qbk, qbl, qbm, qbn, qbo, qbp, qbq, qbr,\n"
        "x.str:   qbs, qbt, qbu, qbv, qck, qcl, qcm, qcn, qco, qcp, qcq, qcr,\n"
        "x.str:   qwxyzab, qcs, qct, qcu, qcv, qdk, qdl, qdm, qdn, qdo, qdp, qdq, qdr\n"))
        << c.report;
}

TEST(CheckStringFile, AFileInAnotherEncoding) {
    // Saved as Latin-1: one finding about the file, with the command that converts it, and
    // only the first few lines named.
    std::string latin1 = every_key_string_file();
    // Five lines are spoilt, two more than the report names one by one. The bytes go in right
    // after the second colon, so the keys stay whole and nothing is missing.
    for (const char* key : {":dr0:", ":dr3:", ":al7:", ":st2:", ":tl9:"}) {
        latin1 = replaced(latin1, key, std::string(key) + "\xE9t\xE9 ");
    }
    const checked c = check_contents(latin1);
    // A wrong encoding is a note: the file loads and every key has its entry, so the check still
    // passes.
    EXPECT_EQ(c.status, check_passed);
    EXPECT_NE(c.report.find("\nx.str: is not UTF-8: 5 lines hold bytes that are not valid UTF-8, "
                            "and none holds UTF-8 beyond ASCII\n"
                            "x.str: to convert it from Latin-1: iconv -f ISO-8859-1 -t UTF-8 "
                            "x.str >x.str.utf8 && mv x.str.utf8 x.str\n"
                            "x.str:9:6: \\xE9 and 1 more byte of the line are not valid UTF-8; "
                            "kavlor shows them as they stand\n"
                            "x.str:12:6: \\xE9 and 1 more byte of the line are not valid UTF-8; "
                            "kavlor shows them as they stand\n"
                            "x.str:32:6: \\xE9 and 1 more byte of the line are not valid UTF-8; "
                            "kavlor shows them as they stand\n"),
              std::string::npos)
        << c.report;
    EXPECT_EQ(c.report.find("x.str:59:"), std::string::npos) << c.report;
    struct row {
        const char* name;
        std::string file;
        std::string finding;  // a line of the report; empty: no finding about the encoding
    };
    const std::string complete = every_key_string_file();
    // Bytes from 80 to 9F point to Windows-1252, as 93, 94 and 80 do, unless one of them has no
    // meaning there, as 81 does; then the command falls back to Latin-1. Comment lines count on
    // one side only: UTF-8 in a comment is enough to show that the file is UTF-8, while a stray
    // byte in a comment alone gives no finding.
    const row rows[] = {
        {"one byte of Latin-1 in an ASCII file", complete + ":op:W\xE4hle\n",
         "x.str: is not UTF-8: 1 line holds bytes that are not valid UTF-8, and none holds "
         "UTF-8 beyond ASCII"},
        // Windows-1252 has signs where Latin-1 has controls.
        {"Windows-1252 quotes", complete + ":op:\x93quoted\x94 \x80 5\n",
         "x.str: to convert it from Windows-1252: iconv -f WINDOWS-1252 -t UTF-8 x.str "
         ">x.str.utf8 && mv x.str.utf8 x.str"},
        {"bytes that Windows-1252 leaves undefined", complete + ":op:\x93quoted\x94 \x81\n",
         "x.str: to convert it from Latin-1: iconv -f ISO-8859-1 -t UTF-8 x.str >x.str.utf8 && "
         "mv x.str.utf8 x.str"},
        // UTF-8 elsewhere says the file is UTF-8 with a stray byte.
        {"UTF-8 in a text", complete + ":op:W\xE4hle\n:ex:\xC3\xA4\n", ""},
        {"UTF-8 in a comment", complete + ":op:W\xE4hle\n# \xC3\xA4\n", ""},
        {"Latin-1 in a comment alone", complete + "# W\xE4hle\n", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const checked found = check_contents(r.file);
        if (r.finding.empty()) {
            EXPECT_EQ(found.report.find("is not UTF-8"), std::string::npos) << found.report;
        } else {
            // A line feed put before the report and on both sides of the finding makes the search
            // match whole lines only, the first line of the report included.
            EXPECT_NE(("\n" + found.report).find("\n" + r.finding + "\n"), std::string::npos)
                << found.report;
        }
    }
}

TEST(CheckStringFile, Fixtures) {
    struct row {
        const char* name;
        std::string contents;
        int status;
        std::vector<std::string> lines;   // each a whole line of the report
        std::vector<std::string> absent;  // texts that no line of the report may hold
    };
    const std::string complete = every_key_string_file();
    // The line after the complete file's last: the first of whatever a row adds to it.
    const std::string next =
        "x.str:" + std::to_string(std::count(complete.begin(), complete.end(), '\n') + 1) + ":";
    // 148 empty CR LF lines and one entry are 149 pairs, thus 298 line breaks: the most that still
    // loads, and a room of 0 that is still worded for CR LF.
    const std::string crlf_limit = repeat("\r\n", 148) + ":zz0:x\r\n";
    // The complete file with its help page under a longer key only.
    std::string help_as_hpx;
    // The step uses the `end` that the body has just set, which is why it is declared without a
    // value. The loop needs contents that end in a line break: find then succeeds on every pass
    // and the last step takes `at` to the size.
    for (std::size_t at = 0, end; at < complete.size(); at = end + 1) {
        end = complete.find('\n', at);
        const std::string line = complete.substr(at, end - at);
        // rfind with position 0 can match only at the start of the line, so it is a test for a
        // prefix. The four characters of ":hp:" are dropped and the text goes on under hpx.
        help_as_hpx += (line.rfind(":hp:", 0) == 0 ? ":hpx:" + line.substr(4) : line) + "\n";
    }
    // In `absent`: no line of the report is a finding about a line.
    const std::string any_line_finding = "x.str:LINE:";
    // Findings about a line are told from other lines by what follows the file's name and colon: a
    // digit for a line number, a space for the rest. Only a name at the start of a line counts, so
    // one quoted within a line does not. Reading six places on is defined even at the very end,
    // where a string gives a NUL, which is no digit.
    const auto has_line_finding = [](const std::string& report) {
        for (std::size_t at = report.find("x.str:"); at != std::string::npos;
             at = report.find("x.str:", at + 1)) {
            const char after = report[at + 6];
            if ((at == 0 || report[at - 1] == '\n') && after >= '0' && after <= '9') {
                return true;
            }
        }
        return false;
    };
    // The status follows from loading and missing keys alone, so a row of few entries fails
    // although it loads, and a complete file with slips passes. Room depends on which line end
    // leads. Two CR LF lines and one of LF are 5 breaks, of which 5 - 2 * 2 = 1 is no pair, so CR
    // LF leads and room is 293 / 2 = 146. One line of each kind is a tie, which counts as LF: 298
    // - 3 = 295.
    const row rows[] = {
        {"empty file",
         "",
         check_failed,
         {"x.str: does not load (error code 0): is empty",
          "x.str: 0 of 298 line breaks; room for 298 more lines"},
         {}},
        {"no line break at all",
         ":zz0:title",
         check_failed,
         {"x.str: does not load (error code 0): holds no line break",
          "x.str: 0 of 298 line breaks; room for 298 more lines",
          "x.str:1: the last line has no line break, so it is not read"},
         {}},
        {"298 line breaks load",
         repeat("\n", 298),
         check_failed,
         {"x.str: loads, 0 entries under 0 keys",
          "x.str: 298 of 298 line breaks; no room for more lines"},
         {}},
        {"299 line breaks",
         repeat("\n", 299),
         check_failed,
         {"x.str: does not load (error code -8): holds 299 line breaks, more than 298",
          "x.str: 299 line breaks, 1 over the limit of 298"},
         {}},
        {"150 CR LF lines",
         repeat(":zz0:x\r\n", 150),
         check_failed,
         {"x.str: does not load (error code -8): holds 300 line breaks, more than 298",
          "x.str: 300 line breaks, 2 over the limit of 298",
          "x.str: holds 150 CR bytes; each CR LF pair counts as two line breaks",
          "x.str: to use LF alone: sed -i 's/\\r$//' x.str"},
         {}},
        // -h alone shows every key that begins with hp: a file with hpx lacks nothing.
        {"help page under a longer key",
         help_as_hpx,
         check_passed,
         {"x.str: missing keys: none"},
         {}},
        // sed takes off only a CR before an LF: it cannot help a file whose CRs stand alone.
        {"CR bytes alone end lines too",
         ":zz0:a\r:zz1:b\r",
         check_failed,
         {"x.str: loads, 2 entries under 2 keys",
          "x.str: 2 of 298 line breaks; room for 296 more lines",
          "x.str: holds 2 CR bytes; each CR LF pair counts as two line breaks"},
         {"sed"}},
        {"299 CR bytes alone",
         repeat("\r", 299),
         check_failed,
         {"x.str: does not load (error code -8): holds 299 line breaks, more than 298",
          "x.str: holds 299 CR bytes; each CR LF pair counts as two line breaks"},
         {"sed"}},
        {"one CR byte",
         ":zz0:a\r\n",
         check_failed,
         {"x.str: 2 of 298 line breaks; room for 148 more lines ending in CR LF",
          "x.str: holds 1 CR byte; each CR LF pair counts as two line breaks"},
         {}},
        // Room counted in lines ending as most of the file's lines end.
        {"one CR LF line among lines of LF",
         replaced(complete, ":zz0:zz0 title\n", ":zz0:zz0 title\r\n"),
         check_passed,
         {"x.str: 181 of 298 line breaks; room for 117 more lines",
          "x.str: holds 1 CR byte; each CR LF pair counts as two line breaks",
          "x.str: to use LF alone: sed -i 's/\\r$//' x.str"},
         {}},
        {"as many CR LF lines as lines of LF",
         ":zz0:a\r\n:zz1:b\n",
         check_failed,
         {"x.str: 3 of 298 line breaks; room for 295 more lines"},
         {}},
        {"more CR LF lines than lines of LF",
         ":zz0:a\r\n:zz1:b\r\n:zz6:c\n",
         check_failed,
         {"x.str: 5 of 298 line breaks; room for 146 more lines ending in CR LF"},
         {}},
        {"the limit in CR bytes",
         crlf_limit,
         check_failed,
         {"x.str: 298 of 298 line breaks; no room for more lines ending in CR LF",
          "x.str: holds 149 CR bytes; each CR LF pair counts as two line breaks"},
         {}},
        {"every key",
         complete,
         check_passed,
         {"x.str: loads, 180 entries under 180 keys", "x.str: missing keys: none"},
         {any_line_finding}},
        {"every key and help topics",
         complete + ":op:options\n:op:more\n:hpx:x\n",
         check_passed,
         {"x.str: loads, 183 entries under 182 keys",
          "x.str: help topics (only -h shows them): op, hpx"},
         {any_line_finding}},
        {"every key but the last line has no break",
         complete + ":hpx:x",
         check_passed,
         {next + " the last line has no line break, so it is not read",
          "x.str: missing keys: none"},
         {}},
        {"one stray byte after the last line break",
         ":zz0:a\nx",
         check_failed,
         {"x.str: loads, 1 entry under 1 key",
          "x.str: 1 of 298 line breaks; room for 297 more lines",
          "x.str:2: the last line has no line break, so it is not read"},
         {}},
        {"the unread last line of a CR LF file, as an editor counts lines",
         ":zz0:a\r\n:zz1:b\r\nx",
         check_failed,
         {"x.str:3: the last line has no line break, so it is not read"},
         {}},
        {"a file of one byte",
         "x",
         check_failed,
         {"x.str: does not load (error code 0): holds no line break",
          "x.str: 0 of 298 line breaks; room for 298 more lines",
          "x.str:1: the last line has no line break, so it is not read"},
         {}},
        {"a key lost to a missing last line break",
         complete.substr(0, complete.size() - 1),
         check_failed,
         {"x.str: missing keys (1 of 180): id20"},
         {}},
        {"a long list wraps",
         ":x1:\n:y1:\n:x2:\n:y2:\n:x3:\n:y3:\n:x4:\n:y4:\n:x5:\n:y5:\n:x6:\n"
         ":y6:\n:x7:\n:y7:\n:x8:\n:y8:\n",
         check_failed,
         {"x.str: help topics (only -h shows them): x1, y1, x2, y2, x3, y3, x4, y4, x5,",
          "x.str:   y5, x6, y6, x7, y7, x8, y8"},
         {}},
        {"keys that do not read plainly are quoted",
         complete + ":a,b:x\n:\"\\:x\n",
         check_passed,
         {"x.str: help topics (only -h shows them): \"a,b\", \"\\\"\\\\\""},
         {}},
        // The slips of a translator, each at its line with what kavlor makes of it.
        {"a space after the key",
         replaced(complete, ":dv10:", ":dv10 :"),
         check_failed,
         {"x.str: missing keys (1 of 180): dv10",
          "x.str:51: key \"dv10 \" ends with a space; kavlor looks up \"dv10\""},
         {"help topics"}},
        {"a tab before the key",
         replaced(complete, ":dv10:", ":\tdv10:"),
         check_failed,
         {"x.str:51: key \"\\tdv10\" begins with a tab; kavlor looks up \"dv10\""},
         {}},
        {"the second colon missing, the text run into the key",
         replaced(complete, ":dv8:dv8", ":dv8Devotion: high"),
         check_failed,
         {"x.str: missing keys (1 of 180): dv8",
          "x.str:49: key \"dv8Devotion\" runs into its text; is the colon after dv8 missing?"},
         {"help topics"}},
        {"the second colon missing and no other",
         replaced(complete, ":dr10:dr10", ":dr10 Drive high"),
         check_failed,
         {"x.str: missing keys (1 of 180): dr10",
          "x.str:19: no second colon, so the line is not an entry; is the colon after dr10 "
          "missing?"},
         {}},
        {"a colon line of a key alone",
         complete + ":zz1\n",
         check_passed,
         {next + " no second colon, so the line is not an entry; is the colon after zz1 missing?"},
         {}},
        {"a colon line that is a comment",
         complete + ":: and :notes\n:remember this\n",
         check_passed,
         {},
         {"no second colon"}},
        {"white space before the colon",
         replaced(complete, ":zz1:", "  :zz1:"),
         check_failed,
         {"x.str: missing keys (1 of 180): zz1",
          "x.str:3: the line begins with white space before its colon, so it is not an entry"},
         {}},
        {"a tab before the colon",
         complete + "\t:op:x\n",
         check_passed,
         {next + " the line begins with white space before its colon, so it is not an entry"},
         {}},
        {"a byte-order mark before the first entry",
         "\xEF\xBB\xBF" + complete,
         check_failed,
         {"x.str: missing keys (1 of 180): zz0",
          "x.str:1: the file begins with a byte-order mark, so the line is not an entry; save "
          "the file without one"},
         {}},
        {"a byte of Latin-1",
         replaced(complete, ":zz1:zz1 question", ":zz1:Noch einmal? (j/n) W\xE4hle"),
         check_passed,
         {"x.str:3:26: \\xE4 is not valid UTF-8; kavlor shows it as it stands"},
         {}},
        {"a key that differs only in case from a missing one",
         replaced(complete, ":st3:st3", ":St3:St3"),
         check_failed,
         {"x.str: missing keys (1 of 180): st3",
          "x.str:60: key \"St3\" is not looked up; did you mean st3?"},
         {"help topics"}},
        {"a key one byte away from a missing one",
         replaced(complete, ":st3:st3", ":st33:x"),
         check_failed,
         {"x.str:60: key \"st33\" is not looked up; did you mean st3?"},
         {}},
        {"an empty key",
         complete + "::text\n",
         check_passed,
         {next + " empty key: the line begins with two colons, and neither kavlor nor -h "
                 "reaches it"},
         {"help topics"}},
        {"a help topic that begins with a rating prefix",
         complete + ":drive:what drive means\n",
         check_passed,
         {next + " help topic \"drive\" begins with dr like kavlor's own keys, so -hdr shows "
                 "it only among them"},
         {"help topics"}},
        {"a help topic that begins with zz",
         complete + ":zzz:sleep\n",
         check_passed,
         {next + " help topic \"zzz\" begins with zz like kavlor's own keys, so -hzz shows it "
                 "only among them"},
         {}},
        // The fix for CR LF line ends only where the file then loads, and loses no line.
        {"200 CR LF lines load with LF alone",
         repeat(":zz0:x\r\n", 200),
         check_failed,
         {"x.str: does not load (error code -8): holds 400 line breaks, more than 298",
          "x.str: to use LF alone: sed -i 's/\\r$//' x.str"},
         {"would still hold"}},
        {"300 CR LF lines are too many either way",
         repeat(":zz0:x\r\n", 300),
         check_failed,
         {"x.str: does not load (error code -8): holds 600 line breaks, more than 298",
          "x.str: holds 300 CR bytes; each CR LF pair counts as two line breaks",
          "x.str: with LF alone it would still hold 300 line breaks, more than 298"},
         {"sed"}},
        {"the limit with LF alone",
         repeat(":zz0:x\r\n", 297) + "\n",
         check_failed,
         {"x.str: to use LF alone: sed -i 's/\\r$//' x.str"},
         {}},
        {"one past the limit with LF alone",
         repeat(":zz0:x\r\n", 298) + "\n",
         check_failed,
         {"x.str: with LF alone it would still hold 299 line breaks, more than 298"},
         {"sed"}},
        // sed would take the last CR too, and the last line's break with it.
        {"a file that ends with a CR",
         ":zz0:a\r\n:zz1:b\r",
         check_failed,
         {"x.str: holds 2 CR bytes; each CR LF pair counts as two line breaks"},
         {"sed", "would still hold"}},
        // None of them changes what kavlor loads.
        {"every slip at once still loads the rest",
         complete + "::a\n:dv10 :b\n  :zz1:c\n:drive:d\n",
         check_passed,
         {"x.str: loads, 183 entries under 183 keys"},
         {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const checked c = check_contents(r.contents);
        EXPECT_EQ(c.status, r.status) << c.report;
        for (const std::string& line : r.lines) {
            EXPECT_NE(("\n" + c.report).find("\n" + line + "\n"), std::string::npos)
                << "no line: " << line << "\nin:\n"
                << c.report;
        }
        for (const std::string& text : r.absent) {
            // The marker "x.str:LINE:" is never searched for. It is recognized by its value and
            // stands for the test that no finding names a line; any other text in `absent` is
            // looked up as it is, anywhere in the report.
            EXPECT_FALSE(text == any_line_finding ? has_line_finding(c.report)
                                                  : c.report.find(text) != std::string::npos)
                << text << " in:\n"
                << c.report;
        }
    }
}

TEST(CheckStringFile, FilesThatAreNoStringFilesEndAtOnce) {
    temp_dir dir;
    const std::string fifo = dir.file("fifo");
    // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
    // so here, so a checker that opened it in the plain way would hang and not fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string fed_fifo = dir.file("fed-fifo");
    ASSERT_EQ(mkfifo(fed_fifo.c_str(), 0600), 0);
    // Opened for both reading and writing, the FIFO has a reader and a writer at once, so on Linux
    // this open does not wait. The descriptor must stay open until the rows are done, since the
    // bytes waiting in a FIFO are lost once both its ends are closed.
    const int writer = open(fed_fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, ":zz0:x\n", 7), 7);
    // A terabyte of nothing: no buffer can hold it, and nothing of it is read.
    const std::string sparse = dir.write("sparse", "");
    // The shift is made in off_t because 1 << 40 in an int of 32 bits would be undefined. truncate
    // extends the file by a hole, so the terabyte takes up hardly any disk space.
    ASSERT_EQ(truncate(sparse.c_str(), off_t{1} << 40), 0);
    // A socket in the file system, which no open accepts.
    const std::string socket_path = dir.file("socket");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path: copy writes no NUL, and the one that ends the path
    // is left from the zeros that `address` starts with. bind then creates the socket's file, and
    // no listen is needed, as nothing connects to it.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct row {
        const char* name;
        std::string path;
        std::string report;
    };
    // Each expected report is a single line. The summary of line breaks is added only for a
    // regular file that gave no more bytes than its size and that failed with code 0 or for too
    // many lines. That keeps it from /proc/self/status too, whose code is 0 but which holds more
    // than its size of 0. The count of bytes for the file under /sys is read when the test runs,
    // as it differs between machines.
    const row rows[] = {
        {"missing", dir.file("absent.str"),
         "x.str: does not load (error code -1): No such file or directory\n"},
        {"FIFO without a writer", fifo,
         "x.str: does not load (error code -2): is a FIFO, not a regular file\n"},
        {"FIFO with a writer", fed_fifo,
         "x.str: does not load (error code -2): is a FIFO, not a regular file\n"},
        // Refused before anything of them is read.
        {"endless zeros", "/dev/zero",
         "x.str: does not load (error code -2): is a character device, not a regular file\n"},
        {"endless random bytes", "/dev/urandom",
         "x.str: does not load (error code -2): is a character device, not a regular file\n"},
        {"sparse terabyte", sparse,
         "x.str: does not load (error code -5): is too large for memory\n"},
        {"a directory of no size", "/proc/self",
         "x.str: does not load (error code -2): is a directory\n"},
        // A file of no size that fails at the read, not an empty one.
        {"a file of no size that cannot be read", "/proc/self/mem",
         "x.str: does not load (error code -6): Input/output error\n"},
        // Its bytes are there, but only its size is taken.
        {"a file of text that reports a size of 0", "/proc/self/status",
         "x.str: does not load (error code 0): reports a size of 0, so none of it is read\n"},
        {"a socket", socket_path,
         "x.str: does not load (error code -1): is a socket, not a regular file\n"},
        // A file of /sys reports a size of 4096 and holds a few bytes.
        {"a file that holds fewer bytes than its size says", "/sys/devices/system/cpu/online",
         "x.str: does not load (error code -6): held " +
             std::to_string(read_file("/sys/devices/system/cpu/online").size()) +
             " bytes, fewer than its size of 4096 said\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Only rows under /proc and /sys may be skipped. The same test on every path would also
        // pass over the missing file, which is there to be unreadable.
        if ((r.path.starts_with("/proc/") || r.path.starts_with("/sys/")) &&
            access(r.path.c_str(), R_OK) != 0) {
            continue;  // no /proc or /sys here
        }
        const checked c = check_path(r.path);
        EXPECT_EQ(c.status, check_failed);
        EXPECT_EQ(c.report, r.report);
    }
    close(writer);
    close(listener);
    const checked c = check_path(dir.path());
    EXPECT_EQ(c.status, check_failed);
    EXPECT_EQ(c.report, "x.str: does not load (error code -2): is a directory\n");
}

// Whether `text` holds a byte below 0x20 but the line feed, DEL, a C1 control or a byte that
// is no UTF-8: anything that could move a terminal's cursor.
bool holds_raw_controls(std::string_view text) {
    // The loop goes from one character to the next, not byte by byte, so that the later bytes of a
    // UTF-8 sequence are not taken for stray ones. A length of 0 stands for a byte that begins no
    // valid sequence and returns at once, so `at` grows on every pass that goes on.
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = utf8_sequence_length(text, at);
        // C2 followed by 80 to 9F is how UTF-8 spells the C1 controls. C2 9B is therefore caught
        // as a pair and a lone 9B by its length of 0, while C3 A9 passes. The length is tested
        // before the byte after C2 is read, so that byte is known to be there.
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || length == 0 ||
            (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)) {
            return true;
        }
        at += length;
    }
    return false;
}

TEST(CheckStringFile, NamesTheRealPathPrintablyAndTheFixAsAShellWord) {
    temp_dir dir;
    const std::string quote = dir.write("it's a.str", ":zz0:x\r\n");
    struct row {
        std::string path;   // as given to the checker, from inside the folder
        std::string shown;  // how the report names it
        std::string word;   // how the command names it
    };
    // The report's name and the command's word follow different rules, so each row gives both. A
    // quote inside single quotes is written '\'' and a leading dash gets ./ so that sed does not
    // take the name for an option. Control bytes turn the word into $'...'. Where a hex digit
    // follows an escape, as the 2 after \x9B, a new $'...' begins, so that no shell reads the
    // digit as part of the escape. The C++ literal is split at the same place, because a hex
    // escape there takes every hex digit that follows.
    const row rows[] = {
        {quote, quote, "'" + dir.path() + "/it'\\''s a.str'"},
        {"it's a.str", "it's a.str", "'it'\\''s a.str'"},
        {"-x.str", "-x.str", "./-x.str"},
        {"a\033[2J\nfake: b.str", "a\\x1B[2J\\nfake: b.str", "$'a\\x1B[2J\\nfake: b.str'"},
        // CSI as a C1 control in UTF-8, and alone, which a terminal may take as CSI too.
        {"a\xC2\x9B"
         "2J.str",
         "a\\xC2\\x9B2J.str", "$'a\\xC2\\x9B'$'2J.str'"},
        {"a\x9B.str", "a\\x9B.str", "$'a\\x9B.str'"},
        {"\xC3\xA9t\xC3\xA9.str", "\xC3\xA9t\xC3\xA9.str", "'\xC3\xA9t\xC3\xA9.str'"},
        {"a\\b.str", "a\\\\b.str", "'a\\b.str'"},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    // Names such as "-x.str" have to reach the checker without a folder before them, so the test
    // works from inside the folder. The working directory belongs to the whole process and must be
    // put back before `dir` goes away. The loop therefore uses EXPECT: an ASSERT that failed would
    // return before the last line of the test.
    std::filesystem::current_path(dir.path());
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        dir.write(r.path, ":zz0:x\r\n");
        // check_string_file is called directly with the name under test, as the other helpers give
        // reports that say x.str.
        const std::string report =
            written_by([&](std::FILE* out) { check_string_file(r.path.c_str(), out); });
        EXPECT_TRUE(report.starts_with(r.shown + ": loads, 1 entry under 1 key\n")) << report;
        const std::string command =
            "\n" + r.shown + ": to use LF alone: sed -i 's/\\r$//' " + r.word + "\n";
        EXPECT_NE(report.find(command), std::string::npos) << report;
        // Looks at the whole report, as the name appears on every line of it and once more, spelt
        // as a shell word, in the command.
        EXPECT_FALSE(holds_raw_controls(report)) << report;
    }
    std::filesystem::current_path(before);
}

TEST(CheckStringFile, LeavesTheTableReleased) {
    // Starts from a known state, so that what the two checks see comes from this one call and not
    // from an earlier test. The file loads, so this covers the path where the findings hold views
    // into the table and it can be released only after they are written.
    reset_program_state();
    check_contents(every_key_string_file());
    EXPECT_EQ(loaded_table.entry_count, 0);
    EXPECT_EQ(loaded_table.text_buffer, nullptr);
}

}  // namespace
