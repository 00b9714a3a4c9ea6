#include "text/output_channel.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/capture.hpp"
#include "tests/support/scripted_writes.hpp"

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

// The screen of a test: a memory file, started as the channel's screen, and read back.
struct memory_screen {
    memory_file file;
    int fd = file.new_descriptor();

    memory_screen() {
        reset_program_state();
        start_output_channel(fd);
    }
    ~memory_screen() {
        reset_program_state();
        close(fd);
    }
    memory_screen(const memory_screen&) = delete;
    memory_screen& operator=(const memory_screen&) = delete;
};

// Names the losses of the run as the end of a run does; returns what standard error said.
std::string reported_losses(bool expect_none) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(report_output_losses(), expect_none);
    return testing::internal::GetCapturedStderr();
}

TEST(OutputChannel, WritesTheSameBytesToBothDestinations) {
    temp_dir dir;
    const std::string path = dir.file("out.txt");
    memory_screen screen;
    ASSERT_EQ(open_output_file(path.c_str()), 0);
    write_every_kind();
    EXPECT_TRUE(hand_over_before_reading());
    EXPECT_EQ(reported_losses(true), "");
    EXPECT_EQ(screen.file.text(), every_kind_bytes);
    EXPECT_EQ(read_file(path), every_kind_bytes);
}

TEST(OutputChannel, ScreenAloneWithoutAFile) {
    memory_screen screen;
    write_every_kind();
    EXPECT_TRUE(hand_over_before_reading());
    EXPECT_EQ(screen.file.text(), every_kind_bytes);
}

TEST(OutputChannel, QuietKeepsTheScreenEmpty) {
    memory_screen screen;
    memory_file file;
    attach_output_file(file.new_descriptor(), "memory");
    ASSERT_TRUE(turn_screen_off());
    write_every_kind();
    EXPECT_FALSE(hand_over_before_reading());  // off: no prompt can be shown
    EXPECT_EQ(screen.file.text(), "");
    EXPECT_EQ(file.text(), every_kind_bytes);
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
    constexpr std::size_t full = output_buffer_size;
    for (const std::size_t before : {std::size_t{0}, std::size_t{1}, full - 84, full - 64,
                                     full - 44, full - 34, full - 2, full - 1}) {
        captured_output out;
        std::string expected(before, '.');
        write_unended(expected);
        for (std::size_t length = 0; length <= 100; ++length) {
            out_table_line(std::string_view(source.data(), length));
            expected.append(source, 0, length);
            expected += '\n';
        }
        ASSERT_EQ(out.text(), expected) << "after " << before << " bytes";
    }
}

TEST(OutputChannel, LiteralsAndReservedRoomWhereverTheBufferStands) {
    // Room that does not fit behind what is gathered makes it go out first, in order.
    constexpr std::size_t full = output_buffer_size;
    for (const std::size_t before :
         {std::size_t{0}, full - 5, full - 4, full - 3, full - 2, full - 1, full}) {
        captured_output out;
        std::string expected(before, '.');
        write_unended(expected);
        out_literal(" \n \n");
        char* room = reserve_output(5);
        std::memcpy(room, "abcde", 5);
        out_literal("\n\n");
        expected += " \n \nabcde\n\n";
        ASSERT_EQ(out.text(), expected) << "after " << before << " bytes";
    }
}

TEST(OutputChannel, TextsLongerThanTheBufferKeepTheirOrder) {
    captured_output out;
    std::string expected;
    constexpr std::size_t full = output_buffer_size;
    for (const std::size_t size : {std::size_t{100}, full - 300, full, full + 1, 3 * full + 7,
                                   std::size_t{3}, full / 2 + 9}) {
        const std::string text(size, static_cast<char>('a' + size % 26));
        out_line(text);
        out_literal("|");
        expected += text + "\n|";
    }
    EXPECT_EQ(out.text(), expected);
}

// The hand-over points: the screen and the file receive nothing until the buffer is full, a
// read of the keyboard comes, a file is opened or closed, or the run ends; a terminal receives
// each profile as it ends as well.
TEST(OutputChannel, HandsOverWhereItMust) {
    temp_dir dir;
    memory_screen screen;
    memory_file file;
    attach_output_file(file.new_descriptor(), "memory");
    out_line("profile");
    end_of_profile();  // not a terminal: it waits with the profiles after it
    EXPECT_EQ(screen.file.text(), "");
    EXPECT_EQ(file.text(), "");
    // Before a read, the file receives it too: an interrupt at the prompt loses nothing.
    out_line("question");
    EXPECT_TRUE(hand_over_before_reading());
    EXPECT_EQ(screen.file.text(), "profile\nquestion\n");
    EXPECT_EQ(file.text(), "profile\nquestion\n");
    // Before another file is opened, the one it replaces receives what came before it.
    out_line("before the next file");
    ASSERT_EQ(open_output_file(dir.file("next.txt").c_str()), 0);
    EXPECT_EQ(file.text(), "profile\nquestion\nbefore the next file\n");
    out_line("into the next file");
    EXPECT_EQ(read_file(dir.file("next.txt")), "");
    close_output_file();
    EXPECT_EQ(read_file(dir.file("next.txt")), "into the next file\n");
    EXPECT_EQ(screen.file.text(), "profile\nquestion\nbefore the next file\ninto the next file\n");
    // A full buffer goes out on its own.
    const std::size_t before = screen.file.text().size();
    out_line(std::string(output_buffer_size, 'b'));
    EXPECT_EQ(screen.file.text().size(), before + output_buffer_size);
}

// A person at a terminal sees each profile as it is complete, in one write.
TEST(OutputChannel, ATerminalReceivesEachProfileAsItEnds) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    reset_program_state();
    start_output_channel(terminal);
    scripted_writes writes(terminal, {});
    out_line("UPP: 7A8596");
    out_line("Drive: 7");
    EXPECT_EQ(writes.writes(), 0);
    end_of_profile();
    EXPECT_EQ(writes.writes(), 1);
    EXPECT_EQ(writes.received(), "UPP: 7A8596\nDrive: 7\n");
    // With the screen off the terminal is not written to at all.
    memory_file file;
    attach_output_file(file.new_descriptor(), "memory");
    ASSERT_TRUE(turn_screen_off());
    out_line("quiet profile");
    end_of_profile();
    EXPECT_EQ(writes.writes(), 1);
    EXPECT_EQ(file.text(), "");
    reset_program_state();
    close(terminal);
    close(master);
}

// A write cut short or interrupted by a signal is carried on: nothing is lost or doubled.
TEST(OutputChannel, CarriesOnWritesCutShortOrInterrupted) {
    struct row {
        const char* name;
        std::vector<scripted_writes::failure> failures;
        std::size_t cut;  // 0: none
    };
    const row rows[] = {
        {"cut to 7 bytes", {}, 7},
        {"cut to one byte", {}, 1},
        {"interrupted twice", {{1, EINTR}, {2, EINTR}}, 0},
        {"interrupted and cut", {{2, EINTR}, {5, EINTR}}, 1000},
    };
    for (const row& r : rows) {
        memory_screen screen;
        scripted_writes writes(screen.fd, r.failures);
        if (r.cut != 0) {
            writes.cut_each_write_to(r.cut);
        }
        const std::string text(5000, 'x');
        out_line(text);
        write_every_kind();
        EXPECT_TRUE(hand_over_before_reading()) << r.name;
        EXPECT_EQ(screen.file.text(), text + "\n" + every_kind_bytes) << r.name;
        EXPECT_EQ(reported_losses(true), "") << r.name;
    }
}

// Profiles of 40 bytes into one destination, the screen or a quiet output file, whose writes
// fail as each row says: a failure that goes on gives the destination up, and with it the
// run; one that does not repeat loses its bytes and nothing else, however many such come,
// one by one. Whatever came after, the first failure's reason is the one named.
TEST(OutputChannel, GivesUpOnlyADestinationWhoseWritesKeepFailing) {
    struct row {
        const char* name;
        std::vector<scripted_writes::failure> failures;
        int failing_from;
        int given_up_at;     // the profile whose write gave the destination up; 0: none did
        const char* reason;  // what the report at the end names, or null
    };
    const row rows[] = {
        {"no failure", {}, 0, 0, nullptr},
        {"one failed write", {{3, ENOSPC}}, 0, 0, "No space left on device"},
        {"a failure that sets no errno", {{3, 0}}, 0, 0, "Input/output error"},
        {"two brief failures far apart", {{2, ENOSPC}, {20, EIO}}, 0, 0, "No space left on device"},
        {"two in a row", {{2, ENOSPC}, {3, EIO}}, 0, 3, "No space left on device"},
        {"every write from the third on", {}, 3, 4, "No space left on device"},
        {"every write from the first on", {}, 1, 2, "No space left on device"},
    };
    for (const bool on_screen : {false, true}) {
        for (const row& r : rows) {
            const std::string name = std::string(r.name) + (on_screen ? ", screen" : ", file");
            memory_screen screen;
            memory_file file;
            const int fd = on_screen ? screen.fd : file.new_descriptor();
            if (!on_screen) {
                attach_output_file(fd, "out.txt");
                ASSERT_TRUE(turn_screen_off());
            }
            scripted_writes writes(fd, r.failures, r.failing_from);
            int profiles = 0;
            for (; profiles < 60 && output_alive(); ++profiles) {
                out_line(std::string(39, 'p'));
                hand_over_output();
            }
            const bool alive_after = r.given_up_at == 0;
            EXPECT_EQ(output_alive(), alive_after) << name;
            if (!alive_after) {
                // Given up at the second failure in a row: known at the write that met it.
                EXPECT_EQ(profiles, r.given_up_at) << name;
            }
            const int writes_then = writes.writes();
            out_line("after");
            hand_over_output();
            if (!alive_after) {
                EXPECT_EQ(writes.writes(), writes_then) << name << ": written to after giving up";
            }
            const std::string expected = r.reason == nullptr
                                             ? ""
                                             : std::string("kavlor: ") +
                                                   (on_screen ? "standard output" : "out.txt") +
                                                   ": " + r.reason + "\n";
            EXPECT_EQ(reported_losses(r.reason == nullptr), expected) << name;
            EXPECT_FALSE(output_file_open()) << name;
            if (alive_after) {
                EXPECT_TRUE(writes.received().ends_with("after\n")) << name;
            }
        }
    }
}

// While the screen still takes text, a run goes on after its output file failed for good.
TEST(OutputChannel, AliveWhileOneDestinationIs) {
    memory_screen screen;
    memory_file file;
    const int fd = file.new_descriptor();
    attach_output_file(fd, "out.txt");
    scripted_writes writes(fd, {}, 1);
    for (int i = 0; i < 20; ++i) {
        out_line(std::string(39, 'p'));
        hand_over_output();
    }
    EXPECT_TRUE(output_alive());
    EXPECT_EQ(reported_losses(false), "kavlor: out.txt: No space left on device\n");
    EXPECT_EQ(screen.file.text().size(), 20u * 40u);
    EXPECT_EQ(file.text(), "");
}

// A prompt is waited on only when it reached the screen: a write of it that fails gives the
// screen up at once, where a profile's one failure would not.
TEST(OutputChannel, APromptThatFailsGivesTheScreenUp) {
    {
        memory_screen screen;
        scripted_writes writes(screen.fd, {{1, ENOSPC}});
        out_line("question");
        EXPECT_FALSE(hand_over_before_reading());
        EXPECT_FALSE(output_alive());
        EXPECT_FALSE(hand_over_before_reading());
        EXPECT_EQ(reported_losses(false), "kavlor: standard output: No space left on device\n");
    }
    // One that reaches it is shown, and a later one is waited on as well.
    memory_screen screen;
    scripted_writes writes(screen.fd, {{1, ENOSPC}});
    out_line("a profile that is lost");
    hand_over_output();
    out_line("question");
    EXPECT_TRUE(hand_over_before_reading());
    out_line("question again");
    EXPECT_TRUE(hand_over_before_reading());
    EXPECT_EQ(screen.file.text(), "question\nquestion again\n");
}

// A replaced output file is closed at once, and a loss of its writes is named then; the run's
// report still counts it.
TEST(OutputChannel, ALaterFileReplacesTheEarlierOne) {
    temp_dir dir;
    memory_screen screen;
    memory_file first;
    const int fd = first.new_descriptor();
    attach_output_file(fd, "first.txt");
    ASSERT_TRUE(turn_screen_off());
    {
        scripted_writes writes(fd, {}, 1);
        out_line(std::string(100, 'x'));
        testing::internal::CaptureStderr();
        ASSERT_EQ(open_output_file(dir.file("second.txt").c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "kavlor: first.txt: No space left on device\n");
    }
    out_line("second");
    EXPECT_EQ(open_output_file(dir.file("missing/third.txt").c_str()), ENOENT);
    out_line("still second");
    EXPECT_EQ(reported_losses(false), "");
    EXPECT_EQ(read_file(dir.file("second.txt")), "second\nstill second\n");
}

// The output file is made as fopen(path, "w") makes it: created with 0666 less the umask, or
// emptied; and it is not handed on to programs started later.
TEST(OutputChannel, OpensTheFileAsFopenWould) {
    temp_dir dir;
    struct row {
        const char* name;
        mode_t umask;
        bool exists;
        mode_t mode;
    };
    const row rows[] = {
        {"new file, umask 022", 022, false, 0644},
        {"new file, umask 0", 0, false, 0666},
        {"new file, umask 077", 077, false, 0600},
        {"file that holds text", 022, true, 0640},
    };
    for (const row& r : rows) {
        memory_screen screen;
        const std::string path = dir.file(r.name);
        if (r.exists) {
            dir.write(r.name, std::string(100000, 'o'));
            ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        }
        const mode_t before = umask(r.umask);
        ASSERT_EQ(open_output_file(path.c_str()), 0) << r.name;
        umask(before);
        out_line("new");
        ASSERT_TRUE(hand_over_before_reading());
        EXPECT_EQ(read_file(path), "new\n") << r.name;
        struct stat facts {};
        ASSERT_EQ(stat(path.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 0777, r.mode) << r.name;
        // The lowest descriptor after the standard ones is the file's: it closes on exec.
        bool found = false;
        for (int fd = 3; fd < 256 && !found; ++fd) {
            struct stat open_facts {};
            if (fstat(fd, &open_facts) == 0 && open_facts.st_ino == facts.st_ino &&
                open_facts.st_dev == facts.st_dev) {
                found = true;
                EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << r.name;
                EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_WRONLY) << r.name;
            }
        }
        EXPECT_TRUE(found) << r.name;
    }
}

// While an output file is open, a screen whose reader went away is a failed destination,
// given up, and the run goes on into the file; without a file, the signal ends the run as it
// ends any filter, so it is left as it was.
TEST(OutputChannel, AScreenWhoseReaderQuitIsGivenUpWhileAFileIsOpen) {
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &before), 0);
    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(pipe(pipe_ends.data()), 0);
    close(pipe_ends[0]);
    reset_program_state();
    start_output_channel(pipe_ends[1]);
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before.sa_handler) << "changed without an output file";
    memory_file file;
    attach_output_file(file.new_descriptor(), "out.txt");
    std::string expected;
    for (int i = 0; i < 3000 && output_alive(); ++i) {
        const std::string profile = "profile " + std::to_string(i);
        out_line(profile);
        expected += profile + "\n";
        end_of_profile();
    }
    EXPECT_TRUE(output_alive());
    EXPECT_EQ(reported_losses(false), "kavlor: standard output: Broken pipe\n");
    EXPECT_EQ(file.text(), expected);
    reset_program_state();
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before.sa_handler) << "not put back when the channel started again";
    close(pipe_ends[1]);
}

// A score line of huge fields is expanded only while some destination takes it: once none
// does, the expansion stops within about a buffer, whatever the field's width.
TEST(OutputChannel, ExpandsAFormatOnlyForADestinationThatTakesIt) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ASSERT_GE(null, 0);
    struct row {
        const char* name;
        int screen;
        const char* format;
        std::uint64_t most;  // the most bytes the expansion may take
        std::uint64_t least;
    };
    constexpr std::uint64_t buffer = output_buffer_size;
    const row rows[] = {
        {"every destination gone", full, "%2147483647s%2147483647s", 3 * buffer, 1},
        {"a destination that takes it", null, "<%1000000s>", 1000002, 1000002},
        {"every destination gone, no field", full, "a line without a field", 22, 22},
    };
    for (const row& r : rows) {
        reset_program_state();
        start_output_channel(r.screen);
        const std::uint64_t taken = out_format(r.format, "3.7");
        EXPECT_LE(taken, r.most) << r.name;
        EXPECT_GE(taken, r.least) << r.name;
        hand_over_output();
    }
    reset_program_state();
    close(full);
    close(null);
}

// The messages of a failed load go to the screen at once, behind what was gathered.
TEST(OutputChannel, StraightToTheScreen) {
    memory_screen screen;
    out_line("gathered");
    out_straight_to_screen("Error: Cannot load textfile - Error code -1\n");
    EXPECT_EQ(screen.file.text(), "gathered\nError: Cannot load textfile - Error code -1\n");
}

}  // namespace
