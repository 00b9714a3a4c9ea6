/*
 * Drives the line reader with files written for the purpose and with device, /proc and /sys paths,
 * and checks both the split lines and the outcome record. Two helpers carry most tests: one writes
 * given contents to a fresh file and copies the lines out, the other reads an existing path, and
 * both check that a failed read leaves the buffer empty. The last test needs no file: it builds
 * outcomes by hand and compares the words made from them. Where a system path is not readable, its
 * row or test is skipped rather than failed.
 */
#include "text/text_lines.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace {

// Owns all it holds: the line texts are copies and the outcome contains no pointers, so a result
// stays valid after the buffer it came from is freed.
struct read_result {
    std::int32_t result;
    std::vector<std::string> lines;  // the examined lines: one per line break
    read_outcome found;
};

// Writes the contents to a new file, reads it back and checks the reader's promises about the
// table and the buffer, so each test built on it checks them too.
read_result read_contents(const std::string& contents) {
    temp_dir dir;
    const std::string path = dir.write("kavlor.str", contents);
    text_buffer_ptr buffer;
    line_table_slots lines{};
    const read_outcome found = read_text_lines(path.c_str(), buffer, lines);
    read_result outcome{found.code, {}, found};
    // A failure code is negative, so the loop does not run and no slot is touched. On success slot
    // i starts the line that break i + 1 ended, so text after the last break is not copied.
    for (std::int32_t i = 0; i < outcome.result; ++i) {
        // The copy stops at the first NUL, normally the one written over the line break. It must
        // be made here, as the slots point into a buffer that is freed on return.
        outcome.lines.emplace_back(lines[static_cast<std::size_t>(i)]);
    }
    if (outcome.result >= 0) {
        // At the full 298 breaks this is slot 299, the last of the 300, so the table has room for
        // the empty slot even then.
        EXPECT_EQ(lines[static_cast<std::size_t>(outcome.result) + 1], nullptr);
        EXPECT_EQ(lines[0], buffer.get());
    } else {
        EXPECT_EQ(buffer, nullptr) << "a failed read must not keep a buffer";
    }
    return outcome;
}

TEST(ReadTextLines, SplitsAtEveryCarriageReturnAndLineFeed) {
    struct row {
        const char* name;
        std::string contents;
        std::int32_t result;
        std::vector<std::string> lines;
    };
    // The row with a NUL passes its length of 6, as a plain literal would end at the NUL and lose
    // the line break. In the mixed row, a LF CR b CR, the LF and the CR after it are two breaks,
    // with an empty line between them.
    const row rows[] = {
        {"empty file", "", 0, {}},
        {"no line break", ":a:b", 0, {}},
        {"one line", ":a:b\n", 1, {":a:b"}},
        {"last line without break is never examined", "x\ny", 1, {"x"}},
        {"CR LF gives an empty line", "a\r\nb\r\n", 4, {"a", "", "b", ""}},
        {"lone CR ends a line", "a\rb\n", 2, {"a", "b"}},
        {"mixed ends", "a\n\rb\r", 3, {"a", "", "b"}},
        {"empty lines", "\n\n\n", 3, {"", "", ""}},
        {"NUL inside a line ends its text", std::string("ab\0cd\n", 6), 1, {"ab"}},
        {"byte-order mark stays in the first line", "\xEF\xBB\xBF:a:b\n", 1, {"\xEF\xBB\xBF:a:b"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const read_result outcome = read_contents(r.contents);
        EXPECT_EQ(outcome.result, r.result);
        EXPECT_EQ(outcome.lines, r.lines);
    }
}

// The limit is on breaks, not on bytes or on lines as an editor shows them: 298 bytes with 149 LFs
// pass, while 150 lines that end in CR LF are refused.
TEST(ReadTextLines, AcceptsUpTo298LineBreaksAndRefusesMore) {
    EXPECT_EQ(read_contents(std::string(298, '\n')).result, 298);
    EXPECT_EQ(read_contents(std::string(299, '\n')).result, read_too_many_lines);
    EXPECT_EQ(read_contents(std::string(149, 'x') + std::string(149, '\n')).result, 149);
    std::string crlf;
    for (int i = 0; i < 150; ++i) {
        crlf += ":k:v\r\n";
    }
    EXPECT_EQ(read_contents(crlf).result, read_too_many_lines) << "150 CR LF pairs are 300 breaks";
    // Bytes behind the last break do not count, however many lines they would make.
    EXPECT_EQ(read_contents(std::string(298, '\n') + "tail").result, 298);
}

TEST(ReadTextLines, ReadsFilesLongerThanOneBlock) {
    // The sizes stand around the 512-byte block of the read request. 511 bytes ask for 512; 512
    // bytes ask for 1024, exactly the size plus the slack; 513 also ask for 1024, one byte less
    // than was allocated.
    for (std::size_t size : {511u, 512u, 513u, 1024u, 100000u}) {
        SCOPED_TRACE(size);
        // One byte less than the size, because the LF added below makes up the full count.
        const std::string line(size - 1, 'a');
        const read_result outcome = read_contents(line + "\n");
        ASSERT_EQ(outcome.result, 1);
        EXPECT_EQ(outcome.lines[0], line);
    }
}

TEST(ReadTextLines, CountsWhatTheLoaderCannotSee) {
    struct row {
        const char* name;
        std::string contents;
        std::int64_t line_breaks, carriage_returns, crlf_pairs, trailing_bytes;
        bool ends_with_cr;
    };
    // The rows past the limit show that counting goes on after the reader stops overwriting
    // breaks. 300 CRs and an LF give 301 breaks but one pair, as only the last CR has an LF behind
    // it; 300 LFs and a CR still report a CR as the last byte.
    const row rows[] = {
        {"empty", "", 0, 0, 0, 0, false},
        {"no line break", ":zz0:title", 0, 0, 0, 10, false},
        {"LF alone", "a\nb\n", 2, 0, 0, 0, false},
        {"CR LF", "a\r\nb\r\n", 4, 2, 2, 0, false},
        {"CR alone and LF CR", "a\rb\n\rc", 3, 2, 0, 1, false},
        {"CR as the last byte", "a\r", 1, 1, 0, 0, true},
        {"CR LF and a CR as the last byte", "a\r\nb\r", 3, 2, 1, 0, true},
        {"a CR before the last line", "a\rb", 1, 1, 0, 1, false},
        {"beyond the limit every break counts", std::string(400, '\n') + "xy", 400, 0, 0, 2, false},
        {"CR LF beyond the limit", std::string(300, '\r') + "\n", 301, 300, 1, 0, false},
        {"a CR last beyond the limit", std::string(300, '\n') + "\r", 301, 1, 0, 0, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const read_outcome found = read_contents(r.contents).found;
        EXPECT_EQ(found.kind, file_kind::regular);
        EXPECT_EQ(found.size, static_cast<std::int64_t>(r.contents.size()));
        EXPECT_EQ(found.bytes_read, found.size);
        EXPECT_EQ(counted_line_breaks(found), r.line_breaks);
        // Within the limit the count is the reader's result, and stored there alone.
        EXPECT_EQ(found.line_breaks_over_limit,
                  r.line_breaks > max_line_breaks ? r.line_breaks : 0);
        EXPECT_EQ(found.carriage_returns, r.carriage_returns);
        EXPECT_EQ(found.crlf_pairs, r.crlf_pairs);
        EXPECT_EQ(found.trailing_bytes, r.trailing_bytes);
        EXPECT_EQ(found.ends_with_cr, r.ends_with_cr);
        // Holds for the refused rows too: too many breaks is a verdict on the contents, not a
        // system error.
        EXPECT_EQ(found.system_error, 0);
    }
}

TEST(ReadTextLines, MarksTheBreaksThatACrLfPairBegins) {
    // An editor counts each pair as one line end, and the checker numbers lines so.
    struct row {
        const char* name;
        std::string contents;
        std::vector<std::size_t> crlf;  // the indices of the breaks that are a pair's CR
    };
    // Indices count breaks, not bytes or pairs: in a CR LF b CR LF the breaks are 0 to 3 and the
    // CRs are 0 and 2. With 297 LFs in front, the first pair's CR is break 297, the last index
    // recorded, and the second's is 299, which is not. The marks are kept although that file is
    // refused.
    const row rows[] = {
        {"LF alone", "a\nb\n", {}},
        {"CR LF", "a\r\nb\r\n", {0, 2}},
        {"CR alone, then a pair", "a\rb\r\n", {1}},
        {"LF CR is no pair", "a\n\rb\n", {}},
        {"a pair as the last two bytes", "\n\n\r\n", {2}},
        {"the last break that is marked", std::string(296, '\n') + "\r\n", {296}},
        {"pairs past the limit are not marked", std::string(297, '\n') + "\r\n\r\n", {297}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const read_outcome found = read_contents(r.contents).found;
        std::vector<std::size_t> marked;
        // Runs ten indices past the limit, so that the query is also seen to answer false for
        // breaks that are not recorded.
        for (std::size_t i = 0; i < max_line_breaks + 10; ++i) {
            if (is_crlf_break(found, i)) {
                marked.push_back(i);
            }
        }
        EXPECT_EQ(marked, r.crlf);
    }
}

// Reads `path` and returns the found, with the buffer checked to be empty on a failure.
read_outcome read_path(const std::string& path) {
    text_buffer_ptr buffer;
    line_table_slots lines{};
    const read_outcome found = read_text_lines(path.c_str(), buffer, lines);
    // A code of 0 is no failure here: a file without a line break still hands over its buffer.
    if (found.code < 0) {
        EXPECT_EQ(buffer, nullptr) << path;
    }
    return found;
}

TEST(ReadTextLines, FilesThatAreNoStringFiles) {
    temp_dir dir;
    read_outcome found = read_path(dir.file("missing"));
    EXPECT_EQ(found.code, read_cannot_open);
    // After a failed open the reader also calls stat, to look for a socket, and that fails here as
    // well; the error expected is the one saved from the open.
    EXPECT_EQ(found.system_error, ENOENT);
    EXPECT_EQ(found.kind, file_kind::unknown);
    // Each opens, and is refused before its size is taken or a byte of it read: a device
    // would give bytes for ever, or all of a disk.
    struct row {
        std::string path;
        file_kind kind;
    };
    // /proc/self is a link, so its row also shows that the kind is taken from the target.
    const row rows[] = {
        {dir.path(), file_kind::directory},         {"/proc/self", file_kind::directory},
        {"/dev/zero", file_kind::character_device}, {"/dev/urandom", file_kind::character_device},
        {"/dev/null", file_kind::character_device},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        if (access(r.path.c_str(), R_OK) != 0) {
            continue;  // not on this machine
        }
        found = read_path(r.path);
        EXPECT_EQ(found.code, read_not_regular_file);
        EXPECT_EQ(found.kind, r.kind);
        // Both fields start at -1 and are set only as their steps are reached, so -1 proves that
        // the reader stopped before them.
        EXPECT_EQ(found.size, -1) << "the size was taken";
        EXPECT_EQ(found.bytes_read, -1) << "bytes were read";
        EXPECT_EQ(counted_line_breaks(found), 0);
    }
}

TEST(ReadTextLines, FilesOfNoSizeThatCannotBeRead) {
    // A regular file that reports a size of 0, so the read asks for one block and gets
    // nothing: only the stream's error flag tells such a file from an empty one.
    struct row {
        const char* path;
        file_kind kind;
        int error;
    };
    const row rows[] = {
        {"/proc/self/mem", file_kind::regular, EIO},  // nothing is mapped at address 0
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        if (access(r.path, R_OK) != 0) {
            // Ends the whole test, unlike the continue used for the devices, so a row added after
            // this one would not run either.
            GTEST_SKIP() << "no " << r.path << " here";
        }
        const read_outcome found = read_path(r.path);
        EXPECT_EQ(found.code, read_failed);
        EXPECT_EQ(found.kind, r.kind);
        EXPECT_EQ(found.size, 0);
        EXPECT_EQ(found.system_error, r.error);
    }
}

TEST(ReadTextLines, AFileThatHoldsFewerBytesThanItsSizeSays) {
    // A file of /sys reports a size of 4096 and holds a few bytes.
    const char* path = "/sys/devices/system/cpu/online";
    if (access(path, R_OK) != 0) {
        GTEST_SKIP() << "no " << path << " here";
    }
    const read_outcome found = read_path(path);
    EXPECT_EQ(found.code, read_failed);
    EXPECT_EQ(found.size, 4096);
    // The expected count comes from a second read of the file, since its contents differ between
    // machines.
    EXPECT_EQ(found.bytes_read, static_cast<std::int64_t>(read_file(path).size()));
    // Coming up short sets no errno, so 0 together with read_failed tells this case from a real
    // read error.
    EXPECT_EQ(found.system_error, 0);
}

TEST(ReadTextLines, AFifoIsRefusedWithoutWaiting) {
    temp_dir dir;
    const std::string fifo = dir.file("kavlor.str");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes: opening it the usual way would wait for ever.
    read_outcome found = read_path(fifo);
    // The FIFO opens at once even with no writer, and is then refused by its kind.
    EXPECT_EQ(found.code, read_not_regular_file);
    EXPECT_EQ(found.kind, file_kind::fifo);
    // With a writer holding it open, the same.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // Leaves seven bytes waiting in the pipe, so the second refusal cannot come from there being
    // nothing to read.
    ASSERT_EQ(write(writer, ":zz0:x\n", 7), 7);
    found = read_path(fifo);
    close(writer);
    EXPECT_EQ(found.code, read_not_regular_file);
    EXPECT_EQ(found.kind, file_kind::fifo);
}

TEST(ReadTextLines, DescribesEachFailureInWords) {
    const auto words_for = [](const read_outcome& found) {
        reason_words words;
        // Must return a copy, as the words are written into an array that ends with this call.
        return std::string(describe_read_failure(found, words));
    };
    struct row {
        const char* name;
        read_outcome found;
        std::string words;
    };
    const auto outcome_of = [](std::int32_t code, int error, file_kind kind) {
        read_outcome found;
        found.code = code;
        found.system_error = error;
        found.kind = kind;
        // A size other than 0 keeps a code of 0 from reading as an empty file. bytes_read stays at
        // -1, so a read_failed outcome is described by its error number and not as a short read.
        found.size = 10;
        return found;
    };
    read_outcome empty = outcome_of(0, 0, file_kind::regular);
    empty.size = 0;
    read_outcome reports_no_size = empty;
    reports_no_size.bytes_read = 1020;
    read_outcome too_many = outcome_of(read_too_many_lines, 0, file_kind::regular);
    too_many.line_breaks_over_limit = 350;
    read_outcome shrank = outcome_of(read_failed, 0, file_kind::regular);
    shrank.size = 4096;
    shrank.bytes_read = 5;
    // Several rows pair a kind with a code that does not fit it, such as a directory with
    // read_no_memory or a device with code 0, to show that the kind is looked at first. The rows
    // that fall through to the error number expect the C library's own English text.
    const row rows[] = {
        {"missing", outcome_of(read_cannot_open, ENOENT, file_kind::unknown),
         "No such file or directory"},
        {"not readable", outcome_of(read_cannot_open, EACCES, file_kind::unknown),
         "Permission denied"},
        {"directory", outcome_of(read_failed, EISDIR, file_kind::directory), "is a directory"},
        {"directory of a huge size", outcome_of(read_no_memory, ENOMEM, file_kind::directory),
         "is a directory"},
        {"FIFO", outcome_of(read_not_regular_file, 0, file_kind::fifo),
         "is a FIFO, not a regular file"},
        {"character device", outcome_of(0, 0, file_kind::character_device),
         "is a character device, not a regular file"},
        {"block device", outcome_of(0, 0, file_kind::block_device),
         "is a block device, not a regular file"},
        {"socket", outcome_of(read_cannot_open, ENXIO, file_kind::socket),
         "is a socket, not a regular file"},
        {"something else", outcome_of(0, 0, file_kind::other), "is not a regular file"},
        {"empty", empty, "is empty"},
        {"a size of 0 but some bytes", reports_no_size,
         "reports a size of 0, so none of it is read"},
        {"no line break", outcome_of(0, 0, file_kind::regular), "holds no line break"},
        {"too many line breaks", too_many, "holds 350 line breaks, more than 298"},
        {"too large", outcome_of(read_no_memory, ENOMEM, file_kind::regular),
         "is too large for memory"},
        {"fewer bytes than the size", shrank, "held 5 bytes, fewer than its size of 4096 said"},
        {"read error", outcome_of(read_failed, EIO, file_kind::regular), "Input/output error"},
        {"close error", outcome_of(read_cannot_close, ENOSPC, file_kind::regular),
         "No space left on device"},
        {"no error number", outcome_of(read_cannot_tell, 0, file_kind::regular), "cannot be read"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(words_for(r.found), r.words) << r.name;
    }
}

}  // namespace
