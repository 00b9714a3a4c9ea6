#include "text/output_channel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_settings.hpp"
#include "tests/support/capture.hpp"

namespace {

void write_every_kind() {
    out_line("\n");
    out_line(" ");
    out_line("");
    out_line("\n\n");
    out_text("");
    out_text("UPP: 50% ");
    out_text("7\xff\xff");
    out_line("%s %d");
    out_format("[%s] 100%%", "3.7");
}

const std::string every_kind_bytes = "\n\n \n\n\n\n\nUPP: 50% 7\xff\xff%s %d\n[3.7] 100%";

TEST(OutputChannel, WritesTheSameBytesToBothDestinations) {
    temp_dir dir;
    const std::string path = dir.file("out.txt");
    reset_program_state();
    settings.out_file = std::fopen(path.c_str(), "w");
    ASSERT_NE(settings.out_file, nullptr);
    settings.to_file = true;
    testing::internal::CaptureStdout();
    write_every_kind();
    show_output_now();
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(close_output_file(), 0);
    reset_program_state();
    EXPECT_EQ(screen, every_kind_bytes);
    EXPECT_EQ(read_file(path), every_kind_bytes);
}

TEST(OutputChannel, ScreenAloneWithoutAFile) {
    reset_program_state();
    testing::internal::CaptureStdout();
    write_every_kind();
    show_output_now();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), every_kind_bytes);
}

TEST(OutputChannel, QuietKeepsTheScreenEmpty) {
    captured_output out;  // quiet, to memory
    testing::internal::CaptureStdout();
    write_every_kind();
    show_output_now();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(out.text(), every_kind_bytes);
}

// Texts around and beyond the size of the channel's buffer arrive whole and in order.
TEST(OutputChannel, TableLinesOfEveryLengthAndWhereverTheBufferStands) {
    // A table line is copied in whole blocks that reach past its end into the slack behind
    // it (here: bytes that must never show); every length around the block size, and
    // buffers filled to just before, at and after the point where a line no longer fits.
    std::string source(300, '#');
    for (std::size_t i = 0; i < 200; ++i) {
        source[i] = static_cast<char>('a' + i % 26);
    }
    for (const std::size_t before : {0u, 1u, 16300u, 16320u, 16340u, 16350u, 16382u, 16383u}) {
        captured_output out;
        std::string expected(before, '.');
        out_text(expected);
        for (std::size_t length = 0; length <= 100; ++length) {
            out_table_line(std::string_view(source.data(), length));
            expected.append(source, 0, length);
            expected += '\n';
        }
        hand_over_output();
        ASSERT_EQ(out.text(), expected) << "after " << before << " bytes";
    }
}

TEST(OutputChannel, LiteralsAndReservedRoomWhereverTheBufferStands) {
    // Room that does not fit behind what is gathered makes it go out first, in order.
    for (const std::size_t before : {0u, 16379u, 16380u, 16381u, 16382u, 16383u, 16384u}) {
        captured_output out;
        std::string expected(before, '.');
        out_text(expected);
        out_literal(" \n \n");
        char* room = reserve_output(5);
        std::memcpy(room, "abcde", 5);
        out_literal("\n\n");
        hand_over_output();
        expected += " \n \nabcde\n\n";
        ASSERT_EQ(out.text(), expected) << "after " << before << " bytes";
    }
}

TEST(OutputChannel, TextsLongerThanTheBufferKeepTheirOrder) {
    captured_output out;
    std::string expected;
    for (const std::size_t size : {100u, 16000u, 16384u, 16385u, 70000u, 3u, 40000u}) {
        const std::string text(size, static_cast<char>('a' + size % 26));
        out_line(text);
        out_text("|");
        expected += text + "\n|";
    }
    EXPECT_EQ(out.text(), expected);
}

// A stream whose n-th write to the system fails, and with `persistent` every one after it:
// the way a disk that is full for a moment, or for good, refuses bytes.
struct scripted_failures {
    int failing_from = 0;
    bool persistent = false;
    int writes = 0;
    std::string received;
    std::array<char, 64> buffer{};  // small, so that writes to the system come often
};

std::FILE* failing_stream(scripted_failures& script) {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
        auto& s = *static_cast<scripted_failures*>(cookie);
        ++s.writes;
        if (s.writes == s.failing_from || (s.persistent && s.writes > s.failing_from)) {
            errno = ENOSPC;
            return 0;
        }
        s.received.append(data, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE* stream = fopencookie(&script, "w", functions);
    std::setvbuf(stream, script.buffer.data(), _IOFBF, script.buffer.size());
    return stream;
}

// Profiles of 40 bytes into a quiet output file whose writes fail as each row says: a
// failure that goes on gives the file up, and with it the run; one that does not repeat
// loses its bytes and nothing else. Either way the first failure's errno is kept.
TEST(OutputChannel, GivesUpADestinationWhoseWritesKeepFailing) {
    struct row {
        const char* name;
        int failing_from;
        bool persistent;
        bool alive_after;  // after 50 profiles
    };
    const row rows[] = {
        {"no failure", 0, false, true},
        {"one failed write", 3, false, true},
        {"every write from the third on", 3, true, false},
        {"every write from the first on", 1, true, false},
    };
    for (const row& r : rows) {
        reset_program_state();
        scripted_failures script{r.failing_from, r.persistent, 0, {}, {}};
        settings.out_file = failing_stream(script);
        settings.to_file = true;
        settings.quiet = true;
        int profiles = 0;
        for (; profiles < 50 && output_alive(); ++profiles) {
            out_line(std::string(39, 'p'));
            hand_over_output();
        }
        EXPECT_EQ(output_alive(), r.alive_after) << r.name;
        if (!r.alive_after) {
            // Given up within two of the stream's buffers after the failure began.
            EXPECT_LT(profiles, r.failing_from * 2 + 6) << r.name;
        }
        const int writes_then = script.writes;
        out_line("after");
        hand_over_output();
        if (!r.alive_after) {
            EXPECT_EQ(script.writes, writes_then) << r.name << ": written to after giving up";
        }
        EXPECT_EQ(close_output_file(), r.failing_from == 0 ? 0 : ENOSPC) << r.name;
        EXPECT_FALSE(settings.to_file) << r.name;
        reset_program_state();
    }
}

// While the screen still takes text, a run goes on after its output file failed for good.
TEST(OutputChannel, AliveWhileOneDestinationIs) {
    reset_program_state();
    scripted_failures script{1, true, 0, {}, {}};
    settings.out_file = failing_stream(script);
    settings.to_file = true;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 20; ++i) {
        out_line(std::string(39, 'p'));
        hand_over_output();
    }
    EXPECT_TRUE(output_alive());
    EXPECT_EQ(finish_screen(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 20u * 40u);
    EXPECT_EQ(close_output_file(), ENOSPC);
    reset_program_state();
}

}  // namespace
