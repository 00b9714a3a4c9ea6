/*
 * Runs the whole checker inside the test process, through run_check_program, and compares its
 * status and both of its streams. One test walks a table of command lines in a temporary folder,
 * with a memory stream as the output and standard error captured. The other gives the program an
 * output that refuses all writes, to see that a good file then still ends in failure.
 */
#include "check/check_program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/build_info.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/every_key_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Runs the program with these arguments; returns its status, and what it wrote to each
// stream.
struct program_run {
    int status;
    std::string out;
    std::string err;
};

program_run run_program_with(std::vector<std::string> args) {
    // The program reads its arguments from index 1, so a name has to fill index 0.
    args.insert(args.begin(), "kavlor-check");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // These pointers lead into the strings of `args`, which must not be changed or resized
        // from here until the run is over. The strings are the function's own copies, so the
        // program gets writable arguments as from main.
        argv.push_back(arg.data());
    }
    // Ends the array as main's argv ends; the null is not counted in argc, which is taken from
    // `args`.
    argv.push_back(nullptr);
    memory_stream out;
    testing::internal::CaptureStderr();
    const int status = run_check_program(static_cast<int>(args.size()), argv.data(), out.get());
    const std::string err = testing::internal::GetCapturedStderr();
    return {status, out.text(), err};
}

TEST(RunCheckProgram, Arguments) {
    temp_dir dir;
    const std::string good = dir.write("good.str", every_key_string_file());
    dir.write("-x.str", every_key_string_file());
    const std::string usage(check_usage);
    // The usage comes first and the longer text after it, in the order the program writes them.
    const std::string help = usage + check_help();
    // One entry more than good.str: 180 keys and op make 181. Against this reference good.str has
    // 0 keys translated, since the 180 shared texts are equal, and 1 missing. The check still
    // passes, because op is not among the keys kavlor looks up.
    dir.write("ref.str", every_key_string_file() + ":op:options\n");
    // Any report of the good file against the reference ends so.
    const std::string summary =
        "good.str: 0 of 181 keys translated, 180 still as in ref.str, 1 missing";
    const std::string version = "kavlor-check " + std::string(kavlor_version) + "\n";
    const std::string report = "loads, 180 entries";  // any report of the good file
    struct row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;  // the whole of it, or the part that a report must hold
        std::string err;
    };
    // The counts follow from good.str having 180 lines, one for each entry: of 298 line breaks,
    // 298 - 180 = 118 are left. Control bytes in a name are expected back escaped, so ESC appears
    // as \x1B and a newline as \n, and a message stays on one line.
    const row rows[] = {
        {"a file", {good}, check_passed, report, ""},
        {"-h", {"-h"}, check_passed, help, ""},
        {"--help", {"--help"}, check_passed, help, ""},
        {"help beside a file", {good, "--help"}, check_passed, help, ""},
        {"version", {"--version"}, check_passed, version, ""},
        {"help before version", {"--version", "-h"}, check_passed, help, ""},
        {"--reference=REF", {"--reference=ref.str", "good.str"}, check_passed, summary, ""},
        {"--reference REF", {"--reference", "ref.str", "good.str"}, check_passed, summary, ""},
        {"--summary",
         {"--summary", "good.str"},
         check_passed,
         "good.str: loads, 180 entries under 180 keys\n"
         "good.str: 180 of 298 line breaks; room for 118 more lines\n"
         "good.str: missing keys: none\n",
         ""},
        {"--summary with a reference",
         {"good.str", "--summary", "--reference=ref.str"},
         check_passed,
         "good.str: loads, 180 entries under 180 keys\n"
         "good.str: 180 of 298 line breaks; room for 118 more lines\n"
         "good.str: missing keys: none\n" +
             summary + "\n",
         ""},
        {"--summary of a file that does not load",
         {"--summary", "none.str"},
         check_failed,
         "none.str: does not load (error code -1): No such file or directory\n",
         ""},
        {"--reference after the file",
         {"good.str", "--reference=ref.str"},
         check_passed,
         summary,
         ""},
        {"the last --reference counts",
         {"--reference=none.str", "--reference=ref.str", "good.str"},
         check_passed,
         summary,
         ""},
        {"--reference without a file",
         {"good.str", "--reference"},
         check_usage_error,
         "",
         "kavlor-check: option --reference needs a file\n" + usage},
        {"--reference= without a file",
         {"--reference=", "good.str"},
         check_usage_error,
         "",
         "kavlor-check: option --reference needs a file\n" + usage},
        {"a reference that does not load",
         {"--reference=none.str", "good.str"},
         check_usage_error,
         "",
         "kavlor-check: none.str: does not load as the reference (error code -1): No such file "
         "or directory\n"},
        {"a reference that is no regular file",
         {"--reference=.", "good.str"},
         check_usage_error,
         "",
         "kavlor-check: .: does not load as the reference (error code -2): is a directory\n"},
        {"a reference whose name holds control bytes",
         {"--reference=\x1b[2J\xc2\x9b", "good.str"},
         check_usage_error,
         "",
         "kavlor-check: \\x1B[2J\\xC2\\x9B: does not load as the reference (error code -1): "
         "No such file or directory\n"},
        // Where no file is named, the report says which is which.
        {"a reference and no file",
         {"--reference=good.str"},
         check_failed,
         "kavlor.str: does not load (error code -1): No such file or directory\n"
         "kavlor.str: the file checked, as none was given; good.str is the reference\n",
         ""},
        {"an empty file name",
         {""},
         check_usage_error,
         "",
         "kavlor-check: the file name is empty\n" + usage},
        {"an empty file name after --",
         {"--", ""},
         check_usage_error,
         "",
         "kavlor-check: the file name is empty\n" + usage},
        {"--reference after -- is a file",
         {"--", "--reference=ref.str"},
         check_failed,
         "--reference=ref.str: does not load (error code -1)",
         ""},
        {"an option that only begins as --reference",
         {"--referenced", "good.str"},
         check_usage_error,
         "",
         "kavlor-check: unknown option --referenced\n" + usage},
        {"-- ends the options", {"--", good}, check_passed, report, ""},
        {"-- before a file named like an option", {"--", "-x.str"}, check_passed, report, ""},
        {"-- then -h is a file", {"--", "-h"}, check_failed, "-h: does not load", ""},
        {"two files",
         {good, good},
         check_usage_error,
         "",
         "kavlor-check: more than one file given\n" + usage},
        {"unknown option",
         {"-x"},
         check_usage_error,
         "",
         "kavlor-check: unknown option -x\n" + usage},
        {"a file named like an option, without --",
         {"-x.str"},
         check_usage_error,
         "",
         "kavlor-check: unknown option -x.str\n" + usage},
        {"an option with control bytes",
         {"-\033[2J\nkavlor-check: fine"},
         check_usage_error,
         "",
         "kavlor-check: unknown option -\\x1B[2J\\nkavlor-check: fine\n" + usage},
        {"a lone dash", {"-"}, check_usage_error, "", "kavlor-check: unknown option -\n" + usage},
        {"an option after a file",
         {good, "-help"},
         check_usage_error,
         "",
         "kavlor-check: unknown option -help\n" + usage},
        {"a missing file", {dir.file("none.str")}, check_failed, "does not load", ""},
    };
    // Relative names are looked up in the test folder.
    const std::filesystem::path before = std::filesystem::current_path();
    // The rows name good.str, ref.str and -x.str without a folder, so the files must be written
    // before this. The row without a file also relies on no kavlor.str being here, as the program
    // falls back on that name.
    std::filesystem::current_path(dir.path());
    for (const row& r : rows) {
        // Adds the row's name to a failure, which would otherwise give only the line of the shared
        // check.
        SCOPED_TRACE(r.name);
        const program_run run = run_program_with(r.args);
        // These checks are EXPECT and not ASSERT: a fatal failure would return at once, skipping
        // the remaining rows and the return to the former working directory.
        EXPECT_EQ(run.status, r.status);
        // Compared whole in all rows, so a run that ends in a report must leave standard error
        // empty, even when the file checked does not load.
        EXPECT_EQ(run.err, r.err);
        // The form of the expected text picks the comparison. One that ends in a newline, or is
        // empty, must be the entire output, so an empty one demands silence. Any other is only
        // searched for: `summary` alone may stand anywhere in a report, while the --summary row
        // that ends in `summary` and a newline fixes every byte.
        if (r.out.ends_with('\n') || r.out.empty()) {
            EXPECT_EQ(run.out, r.out);
        } else {
            EXPECT_NE(run.out.find(r.out), std::string::npos) << run.out;
        }
    }
    // The working directory belongs to the whole process, so tests that run later would otherwise
    // start in this test's folder.
    std::filesystem::current_path(before);
}

TEST(RunCheckProgram, OutputThatCannotBeWritten) {
    temp_dir dir;
    const std::string good = dir.write("good.str", every_key_string_file());
    std::vector<std::string> args = {"kavlor-check", good};
    char* argv[] = {args[0].data(), args[1].data(), nullptr};
    // Opening /dev/full succeeds, but writes to it fail for lack of space. As the stream is
    // buffered, a short report may meet that error only when it is flushed.
    std::FILE* full = std::fopen("/dev/full", "w");
    // Stands before the capture begins, so that leaving the test here does not leave standard
    // error captured.
    ASSERT_NE(full, nullptr);
    testing::internal::CaptureStderr();
    // The same file passes in the test above, so check_failed can come only from the lost output.
    EXPECT_EQ(run_check_program(2, argv, full), check_failed);
    std::fclose(full);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kavlor-check: cannot write output\n");
}

}  // namespace
