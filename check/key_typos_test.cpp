#include "check/key_typos.hpp"

#include <gtest/gtest.h>

#include <string>

#include "check/string_file_report.hpp"
#include "tests/support/checked_report.hpp"
#include "tests/support/every_key_file.hpp"

namespace {

TEST(KeyTypos, HelpTopicsAndLikelyTypos) {
    struct row {
        const char* key;
        bool typo;
    };
    const row rows[] = {
        {"op", false},  {"hpx", false},  {"he", false},  {"dr", false},  {"zz", false},
        {"h", false},   {"spfx", false}, {"x7", false},  {"dr16", true}, {"cd71", true},
        {"cd0", true},  {"zz7", true},   {"Dr5", true},  {"DR5", true},  {"SPF", true},
        {"Hp", true},   {"ZZ1", true},   {"id-1", true}, {"dv00", true}, {"tl99", true},
        {"al-0", true}, {"id21", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.key);
        const checked c = check_contents(every_key_string_file() + ":" + r.key + ":x\n");
        EXPECT_EQ(c.status, check_passed);
        const std::string topic =
            "\nhelp topics (only -h shows them): " + std::string(r.key) + "\n";
        const std::string typo =
            "\nlikely typos (kavlor never looks them up): " + std::string(r.key) + "\n";
        EXPECT_EQ(c.report.find(r.typo ? typo : topic) != std::string::npos, true) << c.report;
        EXPECT_EQ(c.report.find(r.typo ? topic : typo), std::string::npos) << c.report;
    }
}

}  // namespace
