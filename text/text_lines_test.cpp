#include "text/text_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace {

struct read_outcome {
    std::int32_t result;
    std::vector<std::string> lines;  // the examined lines: one per line break
};

read_outcome read_contents(const std::string& contents) {
    temp_dir dir;
    const std::string path = dir.write("kavlor.str", contents);
    text_buffer_ptr buffer;
    line_table_slots lines{};
    read_outcome outcome{read_text_lines(path.c_str(), buffer, lines), {}};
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

TEST(ReadTextLines, ReportsFilesThatCannotBeRead) {
    temp_dir dir;
    text_buffer_ptr buffer;
    line_table_slots lines{};
    EXPECT_EQ(read_text_lines(dir.file("missing").c_str(), buffer, lines), read_cannot_open);
    EXPECT_EQ(buffer, nullptr);
    // A directory opens on Linux but cannot be read; depending on the file system it fails
    // at the seek, at the size or at the read, never with a count.
    const std::int32_t result = read_text_lines(dir.path().c_str(), buffer, lines);
    EXPECT_LT(result, 0);
    EXPECT_EQ(buffer, nullptr);
}

TEST(ReadTextLines, DescribesEveryCode) {
    for (std::int32_t code = -8; code <= 0; ++code) {
        EXPECT_STRNE(describe_read_result(code), "unknown error") << code;
    }
}

}  // namespace
