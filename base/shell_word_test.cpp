/*
 * Compares the shell spelling of sample paths with words written out by hand, covering the bare,
 * single-quoted and $'...' forms and what makes a path move from one to the next.
 */
#include "base/shell_word.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ShellWord, Paths) {
    struct row {
        const char* name;
        std::string_view in;
        std::string_view word;
    };
    // A leading dash comes up once in each form, because "./" has to land inside the quotes when
    // there are any. The NUL row gives its length, since a view made from the bare literal would
    // end after the a.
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
        {"NUL inside a view", std::string_view("a\0b", 3), "$'a\\000b'"},
        {"UTF-8", "/home/j\xc3\xbcrgen/k.str", "'/home/j\xc3\xbcrgen/k.str'"},
        // Control bytes never reach the terminal raw: $'...' spells them.
        {"line feed", "a\nb", "$'a\\nb'"},
        {"screen clear and forged line", "a\033[2J\nfake: x", "$'a\\033[2J\\nfake: x'"},
        {"apostrophe, tab and DEL", "it's\t\x7f", "$'it\\'s\\t\\177'"},
        {"backslash and CR", "a\\b\r", "$'a\\\\b\\r'"},
        {"leading dash and a control byte", "-\x01", "$'./-\\001'"},
    };
    for (const row& r : rows) {
        // A mismatch does not stop the loop, so one run reports all failing rows by name.
        EXPECT_EQ(shell_word(r.in), std::string(r.word)) << r.name;
    }
}

}  // namespace
