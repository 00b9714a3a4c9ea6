#include "driver/options.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/run_settings.hpp"
#include "profile/profile_state.hpp"
#include "profile/rating_keys.hpp"
#include "tests/support/capture.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

const std::string fixture =
    ":zz4:cannot open\n:zz5:press\n:hp:help\n:hpx:more\n:h:h-only\n:el:el-topic\n:zz3:miss\n";
const std::string fail_sequence = "cannot open\n\n\n\npress\n\n\n";
const std::string help_wait = "\n\npress\n\n\n";

// The program's name and `args` as argv, with "DIR/" in an argument standing for `folder`;
// `args` keeps the strings the pointers point into.
std::vector<char*> argv_of(std::vector<std::string>& args, const std::string& folder) {
    static std::string program = "kavlor";
    std::vector<char*> argv = {program.data()};
    for (std::string& arg : args) {
        if (const auto at = arg.find("DIR/"); at != std::string::npos) {
            arg.replace(at, 4, folder + "/");
        }
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

struct parsed {
    options_outcome outcome;
    std::string screen;
    std::string errors;      // standard error, with the folder shown as "DIR/"
    std::string stdin_left;  // what the option step left unread
    run_settings after;
    bool to_file = false;  // an output file is open
    bool quiet = false;    // the screen is off
    bool lost = false;     // the channel reports lost text at the end
};

// Runs the option step on `args` with the fixture loaded as the string table from a folder
// of its own ("DIR/" in an argument is that folder) and `input` on standard input, and
// closes any file it opened. The string file is named otherwise than the one a run loads,
// so that -o is seen to guard the file that was loaded.
parsed parse(std::vector<std::string> args, const std::string& input, const temp_dir& dir) {
    reset_program_state();
    EXPECT_EQ(load_string_table(dir.write("texts.str", fixture).c_str(), known_keys), 1);
    feed_stdin(input);
    std::vector<char*> argv = argv_of(args, dir.path());
    parsed p;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    p.outcome = carry_out_options(static_cast<int>(args.size() + 1), argv.data());
    // The screen takes a prompt unless it is off: nothing here makes its writes fail.
    p.quiet = !hand_over_before_reading();
    p.to_file = output_file_open();
    p.lost = !report_output_losses();
    p.screen = testing::internal::GetCapturedStdout();
    p.errors = replaced(testing::internal::GetCapturedStderr(), dir.path() + "/", "DIR/");
    for (int ch; (ch = std::getchar()) != EOF;) {
        p.stdin_left += static_cast<char>(ch);
    }
    p.after = settings;
    EXPECT_EQ(read_file(dir.file("texts.str")), fixture);
    reset_program_state();
    return p;
}

TEST(ParseOptions, SettingsAndTheCode) {
    // These show nothing and open nothing: no string table, folder or input is needed.
    struct row {
        std::vector<std::string> args;
        std::int32_t count;
        bool alt_mode;
        bool upp_given;
        std::string upp;
    };
    const std::string zeros(6, '\0');
    const row rows[] = {
        {{}, 1, false, false, zeros},
        {{"-n5"}, 5, false, false, zeros},
        {{"-n5", "-n2"}, 2, false, false, zeros},
        {{"-n-2147483648"}, INT_MIN, false, false, zeros},
        {{"-w"}, 1, true, false, zeros},
        {{"-uABCDEFGH"}, 1, false, true, "ABCDEF"},
        {{"-u7A"}, 1, false, true, std::string("7A\0\0\0\0", 6)},
        {{"-uABCDEF", "-uXY"}, 1, false, true, std::string("XY\0DEF", 6)},
        {{"-u"}, 1, false, true, zeros},
        {{"-u\xff\x80"}, 1, false, true, std::string("\xff\x80\0\0\0\0", 6)},
        {{"-n3", "-w", "-uAB", "-x"}, 3, true, true, std::string("AB\0\0\0\0", 6)},
    };
    for (const row& r : rows) {
        const std::string name = testing::PrintToString(r.args);
        reset_program_state();
        std::vector<std::string> args = r.args;
        std::vector<char*> argv = argv_of(args, "");
        testing::internal::CaptureStdout();
        const options_outcome outcome =
            carry_out_options(static_cast<int>(args.size() + 1), argv.data());
        EXPECT_FALSE(outcome.help_shown) << name;
        EXPECT_FALSE(outcome.open_failed) << name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << name;
        EXPECT_EQ(settings.count, r.count) << name;
        EXPECT_EQ(settings.alt_mode, r.alt_mode) << name;
        EXPECT_EQ(settings.upp_given, r.upp_given) << name;
        EXPECT_EQ(std::string(current_profile.upp.data(), upp_length), r.upp) << name;
        EXPECT_FALSE(output_file_open()) << name;
        EXPECT_TRUE(hand_over_before_reading()) << name;
    }
    reset_program_state();
}

TEST(ParseOptions, ReadsOnlyTheArgumentsBeforeArgc) {
    const char* argv[] = {"kavlor", "-n3", "-w", nullptr};
    reset_program_state();
    carry_out_options(2, argv);
    EXPECT_EQ(settings.count, 3);
    EXPECT_FALSE(settings.alt_mode);
    reset_program_state();
    carry_out_options(0, argv);  // an argv without even the program's name
    EXPECT_EQ(settings.count, 1);
    reset_program_state();
}

TEST(ParseOptions, OutputFilesAndQuiet) {
    struct row {
        std::vector<std::string> args;
        std::string input;
        std::string screen;
        bool to_file;
        bool quiet;
        bool open_failed;
        std::string stdin_left;
        std::string errors;
    };
    const std::string no_name =
        "kavlor: -o: the file name goes in the same argument, as in -oFILE\n";
    const std::string no_folder = "kavlor: DIR/missing/a: No such file or directory\n";
    const auto refused = [](const std::string& name) {
        return "kavlor: DIR/" + name +
               ": refused as the output file, so the texts of the string file are not lost\n";
    };
    const row rows[] = {
        {{"-oDIR/a"}, "", "", true, false, false, "", ""},
        {{"-s"}, "", "", false, false, false, "", ""},
        {{"-sfoo", "-oDIR/a"}, "", "", true, true, false, "", ""},
        {{"-oDIR/a", "-s"}, "", "", true, true, false, "", ""},
        {{"-o"}, "xy\n", fail_sequence, false, false, true, "y\n", no_name},
        {{"-o", "DIR/a"}, "", fail_sequence, false, false, true, "", no_name},
        {{"-oDIR/missing/a"}, "", fail_sequence, false, false, true, "", no_folder},
        {{"-oDIR/"}, "", fail_sequence, false, false, true, "", "kavlor: DIR/: Is a directory\n"},
        {{"-o", "-s"}, "", fail_sequence, false, false, true, "", no_name},
        {{"-oDIR/a", "-oDIR/b"}, "", "", true, false, false, "", ""},
        {{"-oDIR/missing/a", "-oDIR/b"}, "ab", fail_sequence, true, false, true, "b", no_folder},
        {{"-o", "-o"},
         "ab",
         fail_sequence + fail_sequence,
         false,
         false,
         true,
         "",
         no_name + no_name},
        // The string file that was loaded, by its own path and by another; a file that
        // only has the name of the one a run loads is no string file here.
        {{"-oDIR/texts.str"}, "", fail_sequence, false, false, true, "", refused("texts.str")},
        {{"-oDIR/./texts.str"}, "", fail_sequence, false, false, true, "", refused("./texts.str")},
        {{"-oDIR/kavlor.str"}, "", "", true, false, false, "", ""},
    };
    for (const row& r : rows) {
        const std::string name = testing::PrintToString(r.args);
        temp_dir dir;
        const parsed p = parse(r.args, r.input, dir);
        EXPECT_FALSE(p.outcome.help_shown) << name;
        EXPECT_EQ(p.screen, r.screen) << name;
        EXPECT_EQ(p.errors, r.errors) << name;
        EXPECT_EQ(p.to_file, r.to_file) << name;
        EXPECT_EQ(p.quiet, r.quiet) << name;
        EXPECT_EQ(p.outcome.open_failed, r.open_failed) << name;
        EXPECT_EQ(p.stdin_left, r.stdin_left) << name;
    }
}

TEST(ParseOptions, LaterFilesAndFailuresAfterAnOpenFile) {
    temp_dir dir;
    // The first file stays as its opening left it once another replaces it.
    parse({"-oDIR/a", "-oDIR/b"}, "", dir);
    EXPECT_EQ(read_file(dir.file("a")), "");
    EXPECT_EQ(read_file(dir.file("b")), "");
    // A failure after a file opened keeps that file, which receives the failure too.
    const parsed p = parse({"-oDIR/c", "-oDIR/missing/x", "-s"}, "k", dir);
    EXPECT_TRUE(p.to_file);
    EXPECT_TRUE(p.quiet);
    EXPECT_EQ(p.screen, fail_sequence);
    EXPECT_EQ(read_file(dir.file("c")), fail_sequence);
    // The same path again after a failure that wrote into it: the earlier stream's bytes are
    // written out before the second opening empties the file, so they cannot land over what
    // the file receives afterwards.
    const parsed again = parse({"-oDIR/d", "-o", "-oDIR/d"}, "k", dir);
    EXPECT_TRUE(again.to_file);
    EXPECT_FALSE(again.lost);
    EXPECT_EQ(read_file(dir.file("d")), "");
}

TEST(ParseOptions, Help) {
    struct row {
        std::vector<std::string> args;
        std::string input;
        std::string screen;
        std::string stdin_left;
    };
    const row rows[] = {
        {{"-h"}, "ab\n", "help\nmore\n" + help_wait, "b\n"},
        {{"-hhpmore"}, "", "help\nmore\n" + help_wait, ""},
        {{"-hp"}, "", "miss\n" + help_wait, ""},
        {{"-hh"}, "", "h-only\n" + help_wait, ""},
        {{"-help"}, "", "el-topic\n" + help_wait, ""},
        {{"-hzz"}, "", "cannot open\npress\nmiss\n" + help_wait, ""},
        {{"-hq", "-h"}, "", "help\nmore\n" + help_wait, ""},
        {{"-o", "-h"}, "12", fail_sequence + "help\nmore\n" + help_wait, ""},
    };
    temp_dir dir;
    for (const row& r : rows) {
        const std::string name = testing::PrintToString(r.args);
        const parsed p = parse(r.args, r.input, dir);
        EXPECT_TRUE(p.outcome.help_shown) << name;
        EXPECT_EQ(p.screen, r.screen) << name;
        EXPECT_EQ(p.stdin_left, r.stdin_left) << name;
    }
}

TEST(ParseOptions, HelpIntoAFileDoesNotWait) {
    temp_dir dir;
    const parsed shown = parse({"-h", "-oDIR/help"}, "x", dir);
    EXPECT_TRUE(shown.outcome.help_shown);
    EXPECT_EQ(shown.screen, "help\nmore\n");
    EXPECT_EQ(shown.stdin_left, "x");
    EXPECT_EQ(read_file(dir.file("help")), "help\nmore\n");
    const parsed quiet = parse({"-s", "-hhp", "-oDIR/quiet"}, "x", dir);
    EXPECT_EQ(quiet.screen, "");
    EXPECT_EQ(read_file(dir.file("quiet")), "help\nmore\n");
}

}  // namespace
