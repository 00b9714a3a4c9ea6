#include "text/output_channel.hpp"

#include <gtest/gtest.h>

#include <string>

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
    std::fflush(stdout);
    const std::string screen = testing::internal::GetCapturedStdout();
    std::fclose(settings.out_file);
    reset_program_state();
    EXPECT_EQ(screen, every_kind_bytes);
    EXPECT_EQ(read_file(path), every_kind_bytes);
}

TEST(OutputChannel, ScreenAloneWithoutAFile) {
    reset_program_state();
    testing::internal::CaptureStdout();
    write_every_kind();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), every_kind_bytes);
}

TEST(OutputChannel, QuietKeepsTheScreenEmpty) {
    captured_output out;  // quiet, to memory
    testing::internal::CaptureStdout();
    write_every_kind();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(out.text(), every_kind_bytes);
}

}  // namespace
