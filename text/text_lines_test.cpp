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

struct read_outcome {
    std::int32_t result;
    std::vector<std::string> lines;  // the examined lines: one per line break
    file_facts facts;
};

read_outcome read_contents(const std::string& contents) {
    temp_dir dir;
    const std::string path = dir.write("kavlor.str", contents);
    text_buffer_ptr buffer;
    line_table_slots lines{};
    const file_facts facts = read_text_lines(path.c_str(), buffer, lines);
    read_outcome outcome{facts.code, {}, facts};
    for (std::int32_t i = 0; i < outcome.result; ++i) {
        outcome.lines.emplace_back(lines[static_cast<std::size_t>(i)]);
    }
    if (outcome.result >= 0) {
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
        const read_outcome outcome = read_contents(r.contents);
        EXPECT_EQ(outcome.result, r.result);
        EXPECT_EQ(outcome.lines, r.lines);
    }
}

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
    for (std::size_t size : {511u, 512u, 513u, 1024u, 100000u}) {
        SCOPED_TRACE(size);
        const std::string line(size - 1, 'a');
        const read_outcome outcome = read_contents(line + "\n");
        ASSERT_EQ(outcome.result, 1);
        EXPECT_EQ(outcome.lines[0], line);
    }
}

TEST(ReadTextLines, CountsWhatTheLoaderCannotSee) {
    struct row {
        const char* name;
        std::string contents;
        std::int64_t line_breaks, carriage_returns, crlf_pairs, trailing_bytes;
    };
    const row rows[] = {
        {"empty", "", 0, 0, 0, 0},
        {"no line break", ":zz0:title", 0, 0, 0, 10},
        {"LF alone", "a\nb\n", 2, 0, 0, 0},
        {"CR LF", "a\r\nb\r\n", 4, 2, 2, 0},
        {"CR alone and LF CR", "a\rb\n\rc", 3, 2, 0, 1},
        {"CR as the last byte", "a\r", 1, 1, 0, 0},
        {"beyond the limit every break counts", std::string(400, '\n') + "xy", 400, 0, 0, 2},
        {"CR LF beyond the limit", std::string(300, '\r') + "\n", 301, 300, 1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const file_facts facts = read_contents(r.contents).facts;
        EXPECT_EQ(facts.kind, file_kind::regular);
        EXPECT_EQ(facts.size, static_cast<std::int64_t>(r.contents.size()));
        EXPECT_EQ(facts.line_breaks, r.line_breaks);
        EXPECT_EQ(facts.carriage_returns, r.carriage_returns);
        EXPECT_EQ(facts.crlf_pairs, r.crlf_pairs);
        EXPECT_EQ(facts.trailing_bytes, r.trailing_bytes);
        EXPECT_EQ(facts.system_error, 0);
    }
}

// Reads `path` and returns the facts, with the buffer checked to be empty on a failure.
file_facts read_path(const std::string& path) {
    text_buffer_ptr buffer;
    line_table_slots lines{};
    const file_facts facts = read_text_lines(path.c_str(), buffer, lines);
    if (facts.code < 0) {
        EXPECT_EQ(buffer, nullptr) << path;
    }
    return facts;
}

TEST(ReadTextLines, FilesThatAreNoStringFiles) {
    temp_dir dir;
    file_facts facts = read_path(dir.file("missing"));
    EXPECT_EQ(facts.code, read_cannot_open);
    EXPECT_EQ(facts.system_error, ENOENT);
    EXPECT_EQ(facts.kind, file_kind::unknown);
    // A directory opens on Linux but cannot be read; depending on the file system it fails
    // at the seek, at the size or at the read, never with a count.
    facts = read_path(dir.path());
    EXPECT_LT(facts.code, 0);
    EXPECT_EQ(facts.kind, file_kind::directory);
    // A device reports no size, so nothing of it is read.
    facts = read_path("/dev/zero");
    EXPECT_EQ(facts.code, 0);
    EXPECT_EQ(facts.kind, file_kind::character_device);
    EXPECT_EQ(facts.size, 0);
}

TEST(ReadTextLines, FilesOfNoSizeThatCannotBeRead) {
    // Each reports a size of 0, so the read asks for one block and gets nothing: only the
    // stream's error flag tells such a file from an empty one.
    struct row {
        const char* path;
        file_kind kind;
        int error;
    };
    const row rows[] = {
        {"/proc/self", file_kind::directory, EISDIR},
        {"/proc/self/mem", file_kind::regular, EIO},  // nothing is mapped at address 0
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        if (access(r.path, R_OK) != 0) {
            GTEST_SKIP() << "no " << r.path << " here";
        }
        const file_facts facts = read_path(r.path);
        EXPECT_EQ(facts.code, read_failed);
        EXPECT_EQ(facts.kind, r.kind);
        EXPECT_EQ(facts.size, 0);
        EXPECT_EQ(facts.system_error, r.error);
    }
}

TEST(ReadTextLines, AFifoIsRefusedWithoutWaiting) {
    temp_dir dir;
    const std::string fifo = dir.file("kavlor.str");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes: opening it the usual way would wait for ever.
    file_facts facts = read_path(fifo);
    EXPECT_EQ(facts.code, read_cannot_seek_end);
    EXPECT_EQ(facts.kind, file_kind::fifo);
    // With a writer holding it open, the same.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, ":zz0:x\n", 7), 7);
    facts = read_path(fifo);
    close(writer);
    EXPECT_EQ(facts.code, read_cannot_seek_end);
    EXPECT_EQ(facts.kind, file_kind::fifo);
}

TEST(ReadTextLines, DescribesEachFailureInWords) {
    const auto words_for = [](const file_facts& facts) {
        reason_words words;
        return std::string(describe_read_failure(facts, words));
    };
    struct row {
        const char* name;
        file_facts facts;
        std::string words;
    };
    const auto facts_of = [](std::int32_t code, int error, file_kind kind) {
        file_facts facts;
        facts.code = code;
        facts.system_error = error;
        facts.kind = kind;
        facts.size = 10;
        return facts;
    };
    file_facts empty = facts_of(0, 0, file_kind::regular);
    empty.size = 0;
    file_facts reports_no_size = empty;
    reports_no_size.grew = true;
    file_facts too_many = facts_of(read_too_many_lines, 0, file_kind::regular);
    too_many.line_breaks = 350;
    file_facts shrank = facts_of(read_failed, 0, file_kind::regular);
    shrank.shrank = true;
    const row rows[] = {
        {"missing", facts_of(read_cannot_open, ENOENT, file_kind::unknown),
         "No such file or directory"},
        {"not readable", facts_of(read_cannot_open, EACCES, file_kind::unknown),
         "Permission denied"},
        {"directory", facts_of(read_failed, EISDIR, file_kind::directory), "is a directory"},
        {"directory of a huge size", facts_of(read_no_memory, ENOMEM, file_kind::directory),
         "is a directory"},
        {"FIFO", facts_of(read_cannot_seek_end, ESPIPE, file_kind::fifo),
         "is a FIFO, not a regular file"},
        {"character device", facts_of(0, 0, file_kind::character_device),
         "is a character device, not a regular file"},
        {"block device", facts_of(0, 0, file_kind::block_device),
         "is a block device, not a regular file"},
        {"socket", facts_of(read_cannot_open, ENXIO, file_kind::socket),
         "is a socket, not a regular file"},
        {"something else", facts_of(0, 0, file_kind::other), "is not a regular file"},
        {"empty", empty, "is empty"},
        {"a size of 0 but some bytes", reports_no_size,
         "reports a size of 0, so none of it is read"},
        {"no line break", facts_of(0, 0, file_kind::regular), "holds no line break"},
        {"too many line breaks", too_many, "holds 350 line breaks, more than 298"},
        {"too large", facts_of(read_no_memory, ENOMEM, file_kind::regular),
         "is too large for memory"},
        {"shrank", shrank, "shrank while it was read"},
        {"read error", facts_of(read_failed, EIO, file_kind::regular), "Input/output error"},
        {"close error", facts_of(read_cannot_close, ENOSPC, file_kind::regular),
         "No space left on device"},
        {"no error number", facts_of(read_cannot_tell, 0, file_kind::regular), "cannot be read"},
        {"loaded", facts_of(3, 0, file_kind::regular), "loads"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(words_for(r.facts), r.words) << r.name;
    }
}

}  // namespace
