#include "driver/shipped_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace {

// An install under prefix p (the program in p/bin, its files in p/share/kavlor), the
// folder a build was configured for (c/share/kavlor), and what each holds.
TEST(ShippedFiles, FoundBesideTheProgramThenWhereConfigured) {
    const temp_dir dir;
    const std::string root = dir.path();
    const std::string installed = root + "/p/share/kavlor";
    const std::string configured = root + "/c/share/kavlor";
    for (const std::string& folder : {installed, configured, root + "/p/bin", root + "/q/bin"}) {
        std::filesystem::create_directories(folder);
    }
    dir.write("p/share/kavlor/kavlor.str", ":zz0:x\n");
    dir.write("c/share/kavlor/kavlor.str", ":zz0:x\n");
    dir.write("c/share/kavlor/kavlor.de.str", ":zz0:x\n");
    dir.write("p/bin/beside.str", ":zz0:x\n");
    std::filesystem::create_directories(installed + "/folder.str");
    dir.write("c/share/kavlor/folder.str", ":zz0:x\n");

    struct row {
        const char* name;
        std::string program;
        std::string from_program;
        std::string file;
        std::string found;
    };
    const std::string program = root + "/p/bin/kavlor";
    const row rows[] = {
        {"beside the program first", program, "../share/kavlor", "kavlor.str",
         installed + "/kavlor.str"},
        {"where configured when not beside it", program, "../share/kavlor", "kavlor.de.str",
         configured + "/kavlor.de.str"},
        {"a folder of that name is no file", program, "../share/kavlor", "folder.str",
         configured + "/folder.str"},
        {"nowhere", program, "../share/kavlor", "kavlor.fr.str", ""},
        {"program not known", "", "../share/kavlor", "kavlor.str", configured + "/kavlor.str"},
        {"another prefix without the files", root + "/q/bin/kavlor", "../share/kavlor",
         "kavlor.str", configured + "/kavlor.str"},
        {"the program's own folder", program, ".", "beside.str", root + "/p/bin/beside.str"},
        {"steps with ./ and //", program, "./..//share/./kavlor/", "kavlor.str",
         installed + "/kavlor.str"},
        {"absolute folder", program, installed, "kavlor.str", installed + "/kavlor.str"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(find_shipped_file(r.program, r.from_program, configured, r.file).view(), r.found)
            << r.name;
    }
    EXPECT_EQ(find_shipped_file(program, "../share/kavlor", "", "kavlor.de.str").view(), "")
        << "no configured folder";
}

}  // namespace
