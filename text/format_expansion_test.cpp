#include "text/format_expansion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "tests/support/capture.hpp"

namespace {

std::string expanded;

// The size of what expand_format gives for `format` with an argument of `argument_length`
// bytes, from the widths that walk_format reads, as the checker measures a score line: a field
// may be two gigabytes wide.
std::uint64_t expanded_size(const char* format, std::size_t argument_length) {
    std::uint64_t size = 0;
    walk_format(format, [&size, argument_length](const format_piece& piece) {
        if (piece.kind == format_piece_kind::conversion) {
            const std::size_t length = shown_length(piece.conversion, argument_length);
            size += length + padding_of(piece.conversion, length);
        } else {
            size += piece.text.size();
        }
        return true;
    });
    return size;
}

// How many %s conversions walk_format finds in a format, and how many '%' signs begin
// neither a conversion nor "%%".
struct format_census {
    int conversions = 0;
    int stray_percents = 0;
};
format_census count_conversions(const char* format) {
    format_census census;
    walk_format(format, [&census](const format_piece& piece) {
        census.conversions += piece.kind == format_piece_kind::conversion ? 1 : 0;
        census.stray_percents += piece.kind == format_piece_kind::stray_percent ? 1 : 0;
        return true;
    });
    return census;
}

std::string expand(const char* format, const char* argument) {
    expanded.clear();
    EXPECT_TRUE(expand_format(format, argument, [](std::string_view piece) {
        expanded += piece;
        return true;
    }));
    return expanded;
}

TEST(ExpandFormat, ExpandsStringConversionsAsPrintfWould) {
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
        {"%03s|", "3.7",
         "3.7|"},  // the 0 reads as part of the width, as printf pads with spaces for %s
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
        {"\xff%s\x80", "1",
         "\xff"
         "1\x80"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(expand(r.format, r.argument), r.expected) << "format \"" << r.format << '"';
        EXPECT_EQ(expanded_size(r.format, std::strlen(r.argument)), std::strlen(r.expected))
            << "format \"" << r.format << '"';
    }
}

TEST(WalkFormat, MeasuresFieldsTooWideToWrite) {
    const std::pair<const char*, std::uint64_t> rows[] = {
        {"%2147483647s|", 2147483648u},
        {"%-2147483647s", 2147483647u},
        {"%.2147483647s", 3},
        {"%2147483647.1s", 2147483647u},
        {"%2147483647s%2147483647s", 4294967294u},
        {"%2147483648s", 12},  // no conversion: written as it stands
        {"%1000s", 1000},
    };
    for (const auto& [format, size] : rows) {
        EXPECT_EQ(expanded_size(format, 3), size) << format;
    }
}

TEST(ExpandFormat, PadsBeyondItsBlockOfSpaces) {
    EXPECT_EQ(expand("%1000s", "ab"), std::string(998, ' ') + "ab");
    EXPECT_EQ(expand("%-1000s.", "ab"), "ab" + std::string(998, ' ') + ".");
}

// Texts and arguments short and long, before and after a conversion and a width, come out
// whole and in order.
TEST(ExpandFormat, LongPiecesComeOutWholeAndInOrder) {
    const std::size_t lengths[] = {0, 1, 100, 200, 254, 255, 256, 257, 300, 511, 512, 513, 2000};
    for (const std::size_t before : lengths) {
        for (const std::size_t argument_length : lengths) {
            const std::string head(before, 'a');
            const std::string argument(argument_length, 'b');
            const std::string format = head + "%s|%s%%" + std::string(before / 2 + 1, 'c');
            const std::string expected =
                head + argument + "|" + argument + "%" + std::string(before / 2 + 1, 'c');
            ASSERT_EQ(expand(format.c_str(), argument.c_str()), expected)
                << "text of " << before << " bytes, argument of " << argument_length;
        }
        const std::string head(before, 'a');
        const std::string padded = head + "%300s|%-260s.";
        EXPECT_EQ(expand(padded.c_str(), "xy"),
                  head + std::string(298, ' ') + "xy|xy" + std::string(258, ' ') + ".")
            << "text of " << before << " bytes before a width";
    }
}

// The count must agree with what the program's expansion does to the same text.
TEST(WalkFormat, ConversionsAndStraysAgreeWithTheExpansion) {
    struct row {
        const char* format;
        int conversions;
        int stray_percents;
    };
    const row rows[] = {
        {"", 0, 0},
        {"plain", 0, 0},
        {"%s", 1, 0},
        {"a %s b", 1, 0},
        {"%-s", 1, 0},
        {"%5s", 1, 0},
        {"%-12.3s", 1, 0},
        {"%.s", 1, 0},
        {"%s%s%s", 3, 0},
        {"%%", 0, 0},
        {"%%s", 0, 0},
        {"%%%s", 1, 0},
        {"%", 0, 1},
        {"100% sure", 0, 1},
        {"%d", 0, 1},
        {"%S", 0, 1},
        {"%--s", 0, 1},
        {"%5.-3s", 0, 1},
        {"%.5", 0, 1},
        {"%%%", 0, 1},
        {"% s", 0, 1},
        {"%2147483647s", 1, 0},
        {"%2147483648s", 0, 1},
        {"%.99999999999s", 0, 1},
        {"%s and %d and %s", 2, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.format);
        const format_census census = count_conversions(r.format);
        EXPECT_EQ(census.conversions, r.conversions);
        EXPECT_EQ(census.stray_percents, r.stray_percents);

        // An argument of one marker byte: a conversion shows it at least once, and a width
        // pads with spaces only. Each '%' that comes out is a stray or stands for a "%%".
        const bool huge = std::string_view(r.format).find("2147483647") != std::string_view::npos;
        if (huge) {
            continue;  // would write two gigabytes of padding
        }
        const std::string text = expand(r.format, "\x01");
        const auto count = [](std::string_view s, char ch) {
            return static_cast<int>(std::count(s.begin(), s.end(), ch));
        };
        const int precision_zero = std::string_view(r.format).find(".s") != std::string_view::npos;
        EXPECT_EQ(count(text, '\x01') + precision_zero, r.conversions) << text;
        const int percents = count(r.format, '%');
        const int pairs = (percents - r.conversions - r.stray_percents) / 2;
        EXPECT_EQ(count(text, '%'), pairs + r.stray_percents) << text;
    }
}

// The pieces every walk of a format sees, named by their kind and text.
TEST(WalkFormat, SeesEachPieceInOrder) {
    struct row {
        const char* format;
        const char* pieces;  // each as kind:text, with L literal, P "%%", S stray, C conversion
    };
    const row rows[] = {
        {"", ""},
        {"plain", "L:plain"},
        {"a %s b", "L:a |C:%s|L: b"},
        {"%-12.3s", "C:%-12.3s"},
        {"100%% sure", "L:100|P:%|L: sure"},
        {"%d%", "S:%|L:d|S:%"},
        {"%%%s%", "P:%|C:%s|S:%"},
        {"%2147483648s", "S:%|L:2147483648s"},
    };
    for (const row& r : rows) {
        std::string seen;
        EXPECT_TRUE(walk_format(r.format, [&seen](const format_piece& piece) {
            constexpr std::string_view kinds = "LPSC";
            seen += seen.empty() ? "" : "|";
            seen += kinds[static_cast<std::size_t>(piece.kind)];
            seen += ':';
            seen += piece.text;
            return true;
        }));
        EXPECT_EQ(seen, r.pieces) << "format \"" << r.format << '"';
    }
}

// A sink that stops taking pieces ends the expansion at once, inside padding too: nothing
// pads two gigabytes for a destination that is gone.
TEST(ExpandFormat, StopsWhenTheSinkDoes) {
    static std::size_t pieces;
    for (const char* format : {"a%sb", "%2147483647s|", "%-2147483647s|", "x%%y%s%2147483647s"}) {
        pieces = 0;
        EXPECT_FALSE(expand_format(format, "3.7", [](std::string_view) { return ++pieces < 3; }))
            << format;
        EXPECT_EQ(pieces, 3u) << format;
    }
}

}  // namespace
