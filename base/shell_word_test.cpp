#include "base/shell_word.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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
        // Unquoted, these would make the shell expand the word, or end the command.
        {"a glob's star", "x*.str", "'x*.str'"},
        {"a glob's question mark", "x?.str", "'x?.str'"},
        {"a glob's brackets", "x[12].str", "'x[12].str'"},
        {"braces", "x{1,2}.str", "'x{1,2}.str'"},
        {"a comment's hash", "#x.str", "'#x.str'"},
        {"tilde alone", "~", "'~'"},
        {"semicolon and ampersand", "a;b&c", "'a;b&c'"},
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

// Every byte but NUL (which no path holds) alone, at the start of a path and inside one: the
// word, pasted into bash as it stands, gives back the path, in a folder where a glob or a
// tilde would find something to expand to, whatever the locale.
TEST(ShellWord, BashReadsEveryByteBack) {
    const temp_dir dir;
    for (const char* name : {"a_b", "ab", "x"}) {
        dir.write(name, "");
    }
    std::vector<std::string> paths;
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "a" + a string.
    for (int byte = 1; byte < 256; ++byte) {
        const char ch = static_cast<char>(byte);
        paths.emplace_back(1, ch);
        paths.push_back(std::string(1, ch).append("b"));
        paths.push_back(std::string("a").append(1, ch).append("b"));
    }
    std::string script = "printf '%s\\0'";
    for (const std::string& path : paths) {
        script.append(" ").append(shell_word(path));
    }
    dir.write("words.sh", script + "\n");
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string command =
            std::string("cd ")
                .append(shell_word(dir.path()))
                .append(" && LC_ALL=")
                .append(locale)
                .append(" bash --norc --noprofile words.sh >out </dev/null");
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string out = read_file(dir.file("out"));
        std::vector<std::string> back;
        for (std::size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos;
             at = end + 1) {
            back.push_back(out.substr(at, end - at));
        }
        // A leading dash is read as "./-", which names the same file. Past the first path
        // read back otherwise (a glob that expanded, a comment), the rest may be shifted.
        std::size_t same = 0;
        while (same < paths.size() && same < back.size() &&
               back[same] == (paths[same].starts_with('-') ? "./" : "") + paths[same]) {
            ++same;
        }
        ASSERT_EQ(same, paths.size())
            << printable_name(paths[std::min(same, paths.size() - 1)]) << ", spelt "
            << printable_name(shell_word(paths[std::min(same, paths.size() - 1)]))
            << ", is read back as "
            << (same < back.size() ? printable_name(back[same]) : "nothing");
        EXPECT_EQ(back.size(), paths.size());
    }
}

}  // namespace
