#include "check/utf8_width.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Width, CharactersNotBytes) {
    struct row {
        const char* text;
        std::size_t width;
    };
    const row rows[] = {
        {"", 0},
        {"Drive: none", 11},
        {"F\xC3\xBChrung", 7},                    // ü: two bytes, one column
        {"\xC3\x9F\xE2\x82\xAC\xE2\x80\x93", 3},  // ß, the euro sign and an en dash
        {"\xFF\xFE", 2},                          // no UTF-8: a column each
    };
    for (const row& r : rows) {
        EXPECT_EQ(utf8_width(r.text), r.width) << r.text;
    }
}

}  // namespace
