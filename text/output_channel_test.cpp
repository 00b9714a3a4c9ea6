#include "text/output_channel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/run_settings.hpp"
#include "tests/support/capture.hpp"

namespace {

// Writes `text` without a line end, through room the channel reserves, as the code line is.
void write_unended(std::string_view text) {
    while (!text.empty()) {
        const std::size_t size = std::min(text.size(), largest_reserve);
        std::memcpy(reserve_output(size), text.data(), size);
        text.remove_prefix(size);
    }
}

void write_every_kind() {
    out_line("\n");
    out_line(" ");
    out_line("");
    out_line("\n\n");
    out_literal("UPP: 50% ");
    out_literal("7\xff\xff");
    out_line("%s %d");
    out_format("[%s] 100%%", "3.7");
}

const std::string every_kind_bytes = "\n\n \n\n\n\n\nUPP: 50% 7\xff\xff%s %d\n[3.7] 100%";

TEST(OutputChannel, WritesTheSameBytesToBothDestinations) {
    temp_dir dir;
    const std::string path = dir.file("out.txt");
    reset_program_state();
    ASSERT_EQ(open_output_file(path.c_str()), 0);
    testing::internal::CaptureStdout();
    write_every_kind();
    EXPECT_TRUE(flush_screen());
    const std::string screen = testing::internal::GetCapturedStdout();
    close_output_file();
    EXPECT_TRUE(report_output_losses());
    reset_program_state();
    EXPECT_EQ(screen, every_kind_bytes);
    EXPECT_EQ(read_file(path), every_kind_bytes);
}

TEST(OutputChannel, ScreenAloneWithoutAFile) {
    reset_program_state();
    testing::internal::CaptureStdout();
    write_every_kind();
    EXPECT_TRUE(flush_screen());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), every_kind_bytes);
}

TEST(OutputChannel, QuietKeepsTheScreenEmpty) {
    captured_output out;  // quiet, to memory
    testing::internal::CaptureStdout();
    write_every_kind();
    EXPECT_FALSE(flush_screen());  // off: no prompt can be shown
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
        write_unended(expected);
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
        write_unended(expected);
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
        out_literal("|");
        expected += text + "\n|";
    }
    EXPECT_EQ(out.text(), expected);
}

// A stream whose writes to the system fail as a script says: the writes in `failures`, each
// with its errno (0: a stream that fails without saying why), and with `failing_from` every
// write from that one on, as a disk that is full for a moment, or for good, refuses bytes.
struct scripted_failures {
    std::vector<std::pair<int, int>> failures;  // write number (from 1), errno
    int failing_from = 0;                       // 0: none
    int writes = 0;
    std::string received;
    std::array<char, 64> buffer{};  // small, so that writes to the system come often
};

std::FILE* failing_stream(scripted_failures& script) {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
        auto& s = *static_cast<scripted_failures*>(cookie);
        ++s.writes;
        for (const auto& [write, error] : s.failures) {
            if (write == s.writes) {
                errno = error;
                return -1;
            }
        }
        if (s.failing_from != 0 && s.writes >= s.failing_from) {
            errno = ENOSPC;
            return -1;
        }
        s.received.append(data, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE* stream = fopencookie(&script, "w", functions);
    std::setvbuf(stream, script.buffer.data(), _IOFBF, script.buffer.size());
    return stream;
}

// Profiles of 40 bytes into one destination, the screen or a quiet output file, whose writes
// fail as each row says: a failure that goes on gives the destination up, and with it the
// run; one that does not repeat loses its bytes and nothing else, however many such come,
// one by one. Whatever came after, the first failure's reason is the one named.
TEST(OutputChannel, GivesUpOnlyADestinationWhoseWritesKeepFailing) {
    struct row {
        const char* name;
        std::vector<std::pair<int, int>> failures;
        int failing_from;
        bool alive_after;    // after 60 profiles
        const char* reason;  // what the report at the end names, or null
    };
    const row rows[] = {
        {"no failure", {}, 0, true, nullptr},
        {"one failed write", {{3, ENOSPC}}, 0, true, "No space left on device"},
        {"a failure that sets no errno", {{3, 0}}, 0, true, "Input/output error"},
        {"two brief failures far apart",
         {{2, ENOSPC}, {20, EIO}},
         0,
         true,
         "No space left on device"},
        {"two in a row", {{2, ENOSPC}, {3, EIO}}, 0, false, "No space left on device"},
        {"every write from the third on", {}, 3, false, "No space left on device"},
        {"every write from the first on", {}, 1, false, "No space left on device"},
    };
    for (const bool on_screen : {false, true}) {
        for (const row& r : rows) {
            const std::string name = std::string(r.name) + (on_screen ? ", screen" : ", file");
            reset_program_state();
            scripted_failures script{r.failures, r.failing_from, 0, {}, {}};
            std::FILE* stream = failing_stream(script);
            if (on_screen) {
                reset_output_channel(stream);
            } else {
                attach_output_file(stream, "out.txt");
                ASSERT_TRUE(turn_screen_off());
            }
            int profiles = 0;
            for (; profiles < 60 && output_alive(); ++profiles) {
                out_line(std::string(39, 'p'));
                hand_over_output();
            }
            EXPECT_EQ(output_alive(), r.alive_after) << name;
            if (!r.alive_after) {
                // Given up within two of the stream's buffers after the failure began.
                EXPECT_LT(profiles, (r.failing_from + 3) * 2 + 6) << name;
            }
            const int writes_then = script.writes;
            out_line("after");
            hand_over_output();
            if (!r.alive_after) {
                EXPECT_EQ(script.writes, writes_then) << name << ": written to after giving up";
            }
            testing::internal::CaptureStderr();
            EXPECT_EQ(report_output_losses(), r.reason == nullptr) << name;
            const std::string expected = r.reason == nullptr
                                             ? ""
                                             : std::string("kavlor: ") +
                                                   (on_screen ? "standard output" : "out.txt") +
                                                   ": " + r.reason + "\n";
            EXPECT_EQ(testing::internal::GetCapturedStderr(), expected) << name;
            EXPECT_FALSE(output_file_open()) << name;
            if (r.alive_after) {
                EXPECT_TRUE(script.received.ends_with("after\n")) << name;
            }
            if (on_screen) {
                std::fclose(stream);
            }
            reset_program_state();
        }
    }
}

// While the screen still takes text, a run goes on after its output file failed for good.
TEST(OutputChannel, AliveWhileOneDestinationIs) {
    reset_program_state();
    memory_stream screen;
    reset_output_channel(screen.get());
    scripted_failures script{{}, 1, 0, {}, {}};
    attach_output_file(failing_stream(script), "out.txt");
    for (int i = 0; i < 20; ++i) {
        out_line(std::string(39, 'p'));
        hand_over_output();
    }
    EXPECT_TRUE(output_alive());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(report_output_losses());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kavlor: out.txt: No space left on device\n");
    EXPECT_EQ(screen.text().size(), 20u * 40u);
    reset_program_state();
}

// A prompt is waited on only when it reached the screen: a write of it that fails, in the
// hand-over (a prompt larger than the stream's buffer goes out at once) or in the flush (a
// small one waits in the buffer until then), gives the screen up at once, where a profile's
// one failure would not.
TEST(OutputChannel, APromptThatFailsGivesTheScreenUp) {
    for (const std::size_t prompt_size : {200u, 10u}) {
        SCOPED_TRACE(prompt_size);
        reset_program_state();
        scripted_failures script{{{1, ENOSPC}}, 0, 0, {}, {}};
        std::FILE* stream = failing_stream(script);
        reset_output_channel(stream);
        out_line(std::string(prompt_size, 'q'));
        EXPECT_FALSE(flush_screen());
        EXPECT_FALSE(output_alive());
        EXPECT_FALSE(flush_screen());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(report_output_losses());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "kavlor: standard output: No space left on device\n");
        std::fclose(stream);
        reset_program_state();
    }
    // One that reaches it is shown, and a later one is waited on as well.
    reset_program_state();
    memory_stream screen;
    reset_output_channel(screen.get());
    out_line("question");
    EXPECT_TRUE(flush_screen());
    EXPECT_EQ(screen.text(), "question\n");
    reset_program_state();
}

// A replaced output file is closed at once, and a loss of its writes is named then; the run's
// report still counts it.
TEST(OutputChannel, ALaterFileReplacesTheEarlierOne) {
    temp_dir dir;
    reset_program_state();
    scripted_failures script{{}, 1, 0, {}, {}};
    attach_output_file(failing_stream(script), "first.txt");
    ASSERT_TRUE(turn_screen_off());
    out_line(std::string(100, 'x'));
    testing::internal::CaptureStderr();
    ASSERT_EQ(open_output_file(dir.file("second.txt").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kavlor: first.txt: No space left on device\n");
    out_line("second");
    EXPECT_EQ(open_output_file(dir.file("missing/third.txt").c_str()), ENOENT);
    out_line("still second");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(report_output_losses());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_file(dir.file("second.txt")), "second\nstill second\n");
    reset_program_state();
}

}  // namespace
