#include "base/shell_word.hpp"

#include <gtest/gtest.h>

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
        {"NUL inside a view", std::string_view("a\0b", 3), std::string_view("'a\0b'", 5)},
        {"UTF-8", "/home/j\xc3\xbcrgen/k.str", "'/home/j\xc3\xbcrgen/k.str'"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(shell_word(r.in), std::string(r.word)) << r.name;
    }
}

}  // namespace
