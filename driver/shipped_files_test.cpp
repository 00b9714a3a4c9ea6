#include "driver/shipped_files.hpp"

#include <gtest/gtest.h>

#include <climits>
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
        const shipped_places places{
            .program = r.program, .from_program = r.from_program, .configured = configured};
        EXPECT_EQ(find_shipped_file(places, r.file).view(), r.found) << r.name;
    }
    EXPECT_EQ(
        find_shipped_file({.program = program, .from_program = "../share/kavlor"}, "kavlor.de.str")
            .view(),
        "")
        << "no configured folder";
}

// A build folder b (the program in b, links to the files of the sources s in
// b/shipped-string-files) beside an install under p: the install's files first, then the
// sources' files by the paths their links name, then the configured folder.
TEST(ShippedFiles, FoundInTheSourcesOfABuildFolder) {
    const temp_dir dir;
    const std::string root = dir.path();
    for (const char* folder : {"/s", "/b/shipped-string-files", "/p/bin", "/p/share/kavlor",
                               "/c/share/kavlor", "/r/shipped-string-files"}) {
        std::filesystem::create_directories(root + folder);
    }
    const std::string sources = root + "/s";
    const std::string links = root + "/b/shipped-string-files";
    dir.write("s/kavlor.str", ":zz0:x\n");
    dir.write("s/kavlor.de.str", ":zz0:x\n");
    dir.write("p/share/kavlor/kavlor.str", ":zz0:x\n");
    dir.write("c/share/kavlor/kavlor.str", ":zz0:x\n");
    dir.write("c/share/kavlor/gone.str", ":zz0:x\n");
    dir.write("b/shipped-string-files/copied.str", ":zz0:x\n");
    dir.write("r/shipped-string-files/kavlor.de.str", ":zz0:x\n");
    std::filesystem::create_symlink(sources + "/kavlor.str", links + "/kavlor.str");
    std::filesystem::create_symlink(sources + "/kavlor.de.str", links + "/kavlor.de.str");
    std::filesystem::create_symlink(sources + "/gone.str", links + "/gone.str");
    std::filesystem::create_symlink("../../s/kavlor.str", links + "/relative.str");
    // A link whose target is a link names that one's path, which is the sources' own.
    std::filesystem::create_symlink(links + "/kavlor.de.str", links + "/twice.str");

    struct row {
        const char* name;
        std::string program;
        std::string build_links;
        std::string file;
        std::string found;
    };
    const std::string program = root + "/b/kavlor";
    const std::string configured = root + "/c/share/kavlor";
    const std::string links_name = "shipped-string-files";
    const row rows[] = {
        {"the sources' file, by its link", program, links_name, "kavlor.str",
         sources + "/kavlor.str"},
        {"each file by its own link", program, links_name, "kavlor.de.str",
         sources + "/kavlor.de.str"},
        {"a link to a file gone from the sources", program, links_name, "gone.str",
         root + "/c/share/kavlor/gone.str"},
        {"a file that is no link", program, links_name, "copied.str", links + "/copied.str"},
        {"a link by a relative path", program, links_name, "relative.str", links + "/relative.str"},
        {"a link to a link", program, links_name, "twice.str", links + "/kavlor.de.str"},
        {"no links looked for", program, "", "kavlor.de.str", ""},
        {"an install's files before the links", root + "/p/bin/kavlor", "../../b/" + links_name,
         "kavlor.str", root + "/p/share/kavlor/kavlor.str"},
        {"the links before the configured folder", program, links_name, "kavlor.str",
         sources + "/kavlor.str"},
        {"an installed program has no links beside it", root + "/p/bin/kavlor", links_name,
         "kavlor.de.str", ""},
        {"program not known", "", links_name, "kavlor.de.str", ""},
        {"the links of another build folder", root + "/r/kavlor", links_name, "kavlor.de.str",
         root + "/r/shipped-string-files/kavlor.de.str"},
    };
    for (const row& r : rows) {
        const shipped_places places{.program = r.program,
                                    .from_program = "../share/kavlor",
                                    .build_links = r.build_links,
                                    .configured = configured};
        EXPECT_EQ(find_shipped_file(places, r.file).view(), r.found) << r.name;
    }
}

// Paths that reach the root: the folder of a program there is "/", and a ".." step there
// stays in it, as the kernel takes it.
TEST(ShippedFiles, FoundFromTheRoot) {
    const temp_dir dir;
    const std::string root = dir.path();
    ASSERT_TRUE(root.starts_with("/"));
    const std::string below_root = root.substr(1);  // the folder, relative to "/"
    std::filesystem::create_directories(root + "/share/kavlor");
    dir.write("share/kavlor/kavlor.str", ":zz0:x\n");
    const std::string found = root + "/share/kavlor/kavlor.str";
    // More ".." than the folder has names: they climb to the root and no further.
    std::string climb;
    for (int i = 0; i < 40; ++i) {
        climb += "../";
    }
    struct row {
        const char* name;
        std::string program;
        std::string from_program;
        std::string configured;
        std::string found;
    };
    const row rows[] = {
        {"a program in the root", "/kavlor", below_root + "/share/kavlor", "", found},
        {"a program in the root, a step up", "/kavlor", "../" + below_root + "/share/kavlor", "",
         found},
        {"a program in /bin", "/bin/kavlor", "../" + below_root + "/share/kavlor", "", found},
        {"steps that climb above the root", root + "/bin/kavlor",
         climb + below_root + "/share/kavlor", "", found},
        // Absolute folders are taken as they stand, which the kernel resolves.
        {"an absolute folder that climbs above the root", root + "/bin/kavlor",
         "/../../" + below_root + "/share/kavlor", "", "/../.." + found},
        {"a configured folder that climbs above the root", "", "../share/kavlor",
         "/../../" + below_root + "/share/kavlor", "/../.." + found},
    };
    for (const row& r : rows) {
        const shipped_places places{
            .program = r.program, .from_program = r.from_program, .configured = r.configured};
        EXPECT_EQ(find_shipped_file(places, "kavlor.str").view(), r.found) << r.name;
    }
}

// No path longer than a system call takes is made, and none is written past its array: a
// path that exactly fills PATH_MAX (its terminator included) fits, one byte more does not.
TEST(ShippedFiles, PathsAtTheLengthLimit) {
    const std::string name = "kavlor.str";
    for (std::size_t length = PATH_MAX - 3; length <= PATH_MAX + 2; ++length) {
        SCOPED_TRACE(length);
        // A configured folder that, joined with "/" and the name, makes `length` bytes. Built
        // by appending, as GCC 12 at -O3 warns falsely on "/" + a string (-Wrestrict).
        std::string folder = "/";
        folder.append(length - 2 - name.size(), 'd');
        // Nothing of that name exists, whatever its length.
        EXPECT_EQ(find_shipped_file({.configured = folder}, name).view(), "");
        const std::string program = folder + "/kavlor";
        EXPECT_EQ(find_shipped_file({.program = program, .from_program = "."}, name).view(), "");
        EXPECT_EQ(find_shipped_file({.program = program, .build_links = "."}, name).view(), "");
    }
}

// Appending keeps the path and its terminator inside the array: a text that would leave no
// byte for the terminator is refused, and the path emptied.
TEST(ShippedFiles, AppendingAtTheLengthLimit) {
    constexpr std::size_t room = PATH_MAX;  // bytes of the array, the terminator's included
    struct row {
        const char* name;
        std::size_t before;  // bytes in the path
        std::size_t added;   // bytes appended
        bool fits;
    };
    const row rows[] = {
        {"into an empty path, one byte short of the room", 0, room - 1, true},
        {"into an empty path, as much as the room", 0, room, false},
        {"the last byte before the terminator", room - 2, 1, true},
        {"a byte where the terminator goes", room - 1, 1, false},
        {"two bytes where one fits", room - 2, 2, false},
        {"nothing to a full path", room - 1, 0, true},
        {"more than the room", 0, room + 1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        found_path path;
        ASSERT_TRUE(append_to_path(path, std::string(r.before, 'a')));
        EXPECT_EQ(append_to_path(path, std::string(r.added, 'b')), r.fits);
        ASSERT_EQ(path.size, r.fits ? r.before + r.added : 0);
        EXPECT_EQ(path.bytes[path.size], '\0');
        EXPECT_EQ(std::string_view(path.bytes.data()).size(), path.size);
    }
}

}  // namespace
