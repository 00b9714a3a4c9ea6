#include "check/shell_word.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(ShellWord, Rows) {
    // {path, the word that names it}
    const std::pair<std::string, std::string> rows[] = {
        {"kavlor.str", "kavlor.str"},
        {"aZ09_./+-=:,@%", "aZ09_./+-=:,@%"},  // every byte that needs no quotes
        {"/home/u/kavlor.str", "/home/u/kavlor.str"},
        {"my file.str", "'my file.str'"},
        {"it's a.str", "'it'\\''s a.str'"},
        {"-x.str", "./-x.str"},
        {"-a b", "'./-a b'"},
        {"a-b", "a-b"},
        {"", "''"},
        {"$HOME`x`", "'$HOME`x`'"},
        // Control bytes never reach the terminal raw: $'...' spells them.
        {"a\nb", "$'a\\nb'"},
        {"a\033[2J\nfake: x", "$'a\\033[2J\\nfake: x'"},
        {"it's\t\x7f", "$'it\\'s\\t\\177'"},
        {"a\\b\r", "$'a\\\\b\\r'"},
        {"-\x01", "$'./-\\001'"},
        {"f\xc3\xbcr.str", "'f\xc3\xbcr.str'"},
    };
    for (const auto& [path, word] : rows) {
        EXPECT_EQ(shell_word(path), word) << path;
    }
}

}  // namespace
