#include "text/format_expansion.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string expand(const char* format, const char* argument) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    write_format(out, format, argument);
    std::fclose(out);
    std::string result(data, size);
    std::free(data);
    return result;
}

TEST(WriteFormat, ExpandsStringConversionsAsPrintfWould) {
    struct row {
        const char* format;
        const char* argument;
        const char* expected;
    };
    const row rows[] = {
        {"Score: %s", "3.7", "Score: 3.7"},
        {"%s", "", ""},
        {"", "3.7", ""},
        {"no conversion", "3.7", "no conversion"},
        {"%s and %s", "1.0", "1.0 and 1.0"},
        {"100%% sure %s", "2.5", "100% sure 2.5"},
        {"%%s", "x", "%s"},
        {"%5s|", "3.7", "  3.7|"},
        {"%-5s|", "3.7", "3.7  |"},
        {"%.1s|", "3.7", "3|"},
        {"%5.2s|", "3.7", "   3.|"},
        {"%-5.2s|", "3.7", "3.   |"},
        {"%.s|", "3.7", "|"},
        {"%.0s|", "3.7", "|"},
        {"%.9s|", "3.7", "3.7|"},
        {"%1s|", "3.7", "3.7|"},
        {"%03s|", "3.7", "3.7|"},  // the 0 reads as part of the width, as printf pads with spaces for %s
        {"%70s|", "x", "                                                                     x|"},
        {"%d %s", "3.7", "%d 3.7"},
        {"%", "3.7", "%"},
        {"end %", "3.7", "end %"},
        {"%-%", "x", "%-%"},
        {"%--5s", "x", "%--5s"},
        {"%x%s", "1", "%x1"},
        {"%5", "1", "%5"},
        {"%-", "1", "%-"},
        {"%.", "1", "%."},
        {"%5.", "1", "%5."},
        {"%ls", "1", "%ls"},
        {"%n%p%f", "1", "%n%p%f"},
        {"%%%s%%", "1", "%1%"},
        {"%99999999999s", "1", "%99999999999s"},
        {"%.99999999999s", "1", "%.99999999999s"},
        {"\xff%s\x80", "1", "\xff" "1\x80"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(expand(r.format, r.argument), r.expected) << "format \"" << r.format << '"';
    }
}

TEST(WriteFormat, PadsBeyondItsBlockOfSpaces) {
    EXPECT_EQ(expand("%1000s", "ab"), std::string(998, ' ') + "ab");
    EXPECT_EQ(expand("%-1000s.", "ab"), "ab" + std::string(998, ' ') + ".");
}

}  // namespace
