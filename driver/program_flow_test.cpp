#include "driver/program_flow.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/capture.hpp"
#include "tests/support/every_key_file.hpp"
#include "text/output_channel.hpp"

namespace {

// An unbuffered stream standing in for the screen that keeps each write it receives apart.
struct screen_writes {
    std::vector<std::string> writes;
};

std::FILE* unbuffered_screen(screen_writes& screen) {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
        static_cast<screen_writes*>(cookie)->writes.emplace_back(data, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE* stream = fopencookie(&screen, "w", functions);
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// Runs the whole program in a folder holding `string_file`, with `input` on standard input and
// the screen an unbuffered stream; returns each write the screen received and the status.
struct whole_run {
    std::vector<std::string> writes;
    int status = -1;
};

whole_run run_in_folder(const std::string& string_file, std::vector<std::string> args,
                        const std::string& input) {
    temp_dir dir;
    dir.write("kavlor.str", string_file);
    std::array<char, 4096> home{};
    EXPECT_NE(getcwd(home.data(), home.size()), nullptr);
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
    reset_program_state();
    feed_stdin(input);
    screen_writes screen;
    std::FILE* stream = unbuffered_screen(screen);
    reset_output_channel(stream);
    std::vector<char*> argv;
    std::string program = "kavlor";
    argv.push_back(program.data());
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    whole_run run;
    run.status = run_program(static_cast<int>(args.size() + 1), argv.data());
    reset_program_state();
    std::fclose(stream);
    EXPECT_EQ(chdir(home.data()), 0);
    run.writes = screen.writes;
    return run;
}

// Each profile reaches the screen in one write, the title with the first, and the question in
// one more: an unbuffered screen (stdbuf -o0, a terminal) is not written to byte by byte.
TEST(RunProgram, OneWriteToTheScreenForEachProfile) {
    const whole_run run = run_in_folder(every_key_string_file(), {"-n3"}, "n\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.writes.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(run.writes[i].find("UPP: "), run.writes[i].rfind("UPP: ")) << "write " << i;
        EXPECT_NE(run.writes[i].find("UPP: "), std::string::npos) << "write " << i;
    }
    EXPECT_EQ(run.writes[3].find("UPP: "), std::string::npos);
}

}  // namespace
