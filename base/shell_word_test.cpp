#include "base/shell_word.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/temp_dir.hpp"

namespace {

TEST(ShellWord, Paths) {
    struct row {
        const char* name;
        std::string_view in;
        std::string_view word;
    };
    const row rows[] = {
        {"plain path", "/usr/local/share/kavlor/kavlor.str", "/usr/local/share/kavlor/kavlor.str"},
        {"every plain punctuation", "a_b.c/d+e-f=g:h,i@j%k", "a_b.c/d+e-f=g:h,i@j%k"},
        {"space", "/home/ann/my files/kavlor.str", "'/home/ann/my files/kavlor.str'"},
        {"apostrophe", "it's a.str", "'it'\\''s a.str'"},
        {"leading dash", "-x.str", "./-x.str"},
        {"leading dash and a space", "-x y.str", "'./-x y.str'"},
        {"dollar and backquote", "$HOME/`x`", "'$HOME/`x`'"},
        {"tilde and glob", "~/*.str", "'~/*.str'"},
        {"empty", "", "''"},
        {"UTF-8", "/home/j\xc3\xbcrgen/k.str", "'/home/j\xc3\xbcrgen/k.str'"},
        // A backslash is safe inside single quotes.
        {"backslash", "a\\b.str", "'a\\b.str'"},
        // What must not reach the terminal raw: $'...' spells it as messages show names.
        {"NUL inside a view", std::string_view("a\0z", 3), "$'a\\x00z'"},
        {"line feed", "a\nb", "$'a\\nb'"},
        {"screen clear and forged line", "a\033[2J\nfake: x", "$'a\\x1B[2J\\nfake: x'"},
        {"apostrophe, tab and DEL", "it's\t\x7f", "$'it\\'s\\t\\x7F'"},
        {"backslash and CR", "a\\b\r", "$'a\\\\b\\r'"},
        {"leading dash and a control byte", "-\x01", "$'./-\\x01'"},
        {"CSI in UTF-8", "a\xc2\x9b.str", "$'a\\xC2\\x9B.str'"},
        {"a byte of Latin-1", "W\xe4hle.str", "$'W\\xE4hle.str'"},
        // POSIX leaves a third hex digit after \x unspecified: the quotes end before it.
        {"a hex digit after an escape",
         "\x1b"
         "2J",
         "$'\\x1B'$'2J'"},
        {"a hex letter after an escape",
         "\xe4"
         "bc",
         "$'\\xE4'$'bc'"},
        {"no hex digit after an escape", "\xe4g", "$'\\xE4g'"},
        {"a digit after a named escape", "\t1", "$'\\t1'"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(shell_word(r.in), std::string(r.word)) << r.name;
    }
}

TEST(FileBehindLink, ALinkGivesTheFileItLeadsToAndAnythingElseItself) {
    temp_dir dir;
    const std::string shared = dir.write("shared.str", ":zz0:x\n");
    ASSERT_EQ(symlink("shared.str", dir.file("link.str").c_str()), 0);
    ASSERT_EQ(symlink("link.str", dir.file("chain.str").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.str", dir.file("dangling.str").c_str()), 0);
    // The folder may itself be reached through a link (/tmp on some systems).
    std::array<char, PATH_MAX> real{};
    ASSERT_NE(realpath(shared.c_str(), real.data()), nullptr);
    struct row {
        const char* name;
        std::string path;
        std::string behind;
    };
    const row rows[] = {
        {"a plain file", shared, shared},
        {"a link", dir.file("link.str"), real.data()},
        {"a link to a link", dir.file("chain.str"), real.data()},
        {"a link that leads nowhere", dir.file("dangling.str"), dir.file("dangling.str")},
        {"no file at all", dir.file("absent.str"), dir.file("absent.str")},
    };
    for (const row& r : rows) {
        std::array<char, PATH_MAX> room{};
        EXPECT_EQ(file_behind_link(r.path.c_str(), room), r.behind) << r.name;
    }
}

}  // namespace
