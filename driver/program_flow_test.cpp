#include "driver/program_flow.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/capture.hpp"
#include "tests/support/every_key_file.hpp"
#include "tests/support/scripted_writes.hpp"

namespace {

// Makes a descriptor stand in for standard output while alive, and puts the original back.
class standard_output_replaced {
public:
    explicit standard_output_replaced(int fd) : saved_(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3)) {
        std::fflush(stdout);
        dup2(fd, STDOUT_FILENO);
    }
    ~standard_output_replaced() {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    standard_output_replaced(const standard_output_replaced&) = delete;
    standard_output_replaced& operator=(const standard_output_replaced&) = delete;

private:
    int saved_;
};

// A pseudo-terminal: the side a program writes to, and the other, which a terminal shows.
struct pseudo_terminal {
    int master = -1;
    int terminal = -1;

    pseudo_terminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            std::abort();
        }
        terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (terminal < 0) {
            std::abort();
        }
    }
    ~pseudo_terminal() {
        close(terminal);
        close(master);
    }
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;
};

// Runs the whole program in a folder holding `string_file`, with `input` on standard input and
// `screen` as standard output; returns each write the screen received and the status.
struct whole_run {
    std::vector<std::string> writes;
    int status = -1;
};

whole_run run_in_folder(const std::string& string_file, std::vector<std::string> args,
                        const std::string& input, int screen) {
    temp_dir dir;
    dir.write("kavlor.str", string_file);
    std::array<char, 4096> home{};
    EXPECT_NE(getcwd(home.data(), home.size()), nullptr);
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
    reset_program_state();
    feed_stdin(input);
    std::vector<char*> argv;
    std::string program = "kavlor";
    argv.push_back(program.data());
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    whole_run run;
    {
        const standard_output_replaced replaced(screen);
        const scripted_writes writes(STDOUT_FILENO, {});
        run.status = run_program(static_cast<int>(args.size() + 1), argv.data());
        run.writes = writes.each_received();
    }
    reset_program_state();
    EXPECT_EQ(chdir(home.data()), 0);
    return run;
}

// At a terminal each profile reaches the screen in one write as it is complete, the title with
// the first, and the question in one more: a terminal is not written to line by line. Into a
// file or a pipe the whole pass goes in one write, when the question is asked.
TEST(RunProgram, WritesToTheScreenForEachProfileOnlyAtATerminal) {
    {
        const pseudo_terminal terminal;
        const whole_run run =
            run_in_folder(every_key_string_file(), {"-n3"}, "n\n", terminal.terminal);
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ(run.writes.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(run.writes[i].find("UPP: "), run.writes[i].rfind("UPP: ")) << "write " << i;
            EXPECT_NE(run.writes[i].find("UPP: "), std::string::npos) << "write " << i;
        }
        EXPECT_EQ(run.writes[3].find("UPP: "), std::string::npos);
    }
    const memory_file file;
    const int fd = file.new_descriptor();
    const whole_run run = run_in_folder(every_key_string_file(), {"-n3"}, "n\n", fd);
    close(fd);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.writes.size(), 1u);
    EXPECT_EQ(file.text(), run.writes[0]);
}

}  // namespace
