// The string files that ship, checked as a writer of one would check them, and rolled as a
// user would see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_settings.hpp"
#include "check/keys.hpp"
#include "check/lines.hpp"
#include "check/reference_comparison.hpp"
#include "check/string_file_report.hpp"
#include "profile/dice.hpp"
#include "profile/profile_report.hpp"
#include "profile/rating_keys.hpp"
#include "tests/support/capture.hpp"
#include "tests/support/checked_report.hpp"
#include "tests/support/source_tree.hpp"
#include "tests/support/temp_dir.hpp"
#include "text/string_table.hpp"

namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Whether `line` is one of the report's summary lines, which find no fault, or a line of one
// that wraps.
bool is_summary_line(std::string_view line) {
    return line.starts_with("x.str: loads, ") || line.starts_with("x.str:   ") ||
           (line.starts_with("x.str: ") &&
            line.find(" of 298 line breaks; room for ") != std::string_view::npos) ||
           line == "x.str: missing keys: none" ||
           line.starts_with("x.str: help topics (only -h shows them): ");
}

TEST(ShippedStringFiles, EveryOnePassesTheCheck) {
    // Each loads within the line breaks and has every key, and the report finds nothing in
    // it: one %s in its score line, no CR, nothing after its last line break, no text wider
    // than a terminal line, no slip in a key or a line. Its lines are the summary alone.
    for (const std::string& shipped : shipped_string_file_paths()) {
        SCOPED_TRACE(shipped);
        ASSERT_TRUE(std::filesystem::exists(shipped));
        const checked c = check_path(shipped);
        EXPECT_EQ(c.status, check_passed) << c.report;
        EXPECT_NE(c.report.find("\nx.str: missing keys: none\n"), std::string::npos) << c.report;
        for (const std::string_view line : lines_of(c.report)) {
            EXPECT_TRUE(is_summary_line(line)) << line;
        }
    }
}

// The keys of a string file in the order they first stand, read from its lines as plainly
// as possible: a line that begins with ':' and holds a second one.
std::vector<std::string> keys_in_file_order(const std::string& contents) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    for (std::size_t end = contents.find('\n'); end != std::string::npos;
         start = end + 1, end = contents.find('\n', start)) {
        const std::string_view line = std::string_view(contents).substr(start, end - start);
        const std::size_t colon = line.find(':', 1);
        if (line.starts_with(':') && colon != std::string_view::npos) {
            const std::string key(line.substr(1, colon - 1));
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
            }
        }
    }
    return keys;
}

TEST(ShippedStringFiles, TranslationsAreCompleteAgainstTheEnglishFile) {
    // Every key of kavlor.str, help topics included, no text left in English, and no
    // rating of another number of lines; help pages may wrap on more or fewer.
    const std::vector<std::string> shipped = shipped_string_file_paths();
    reference_file english;
    read_outcome outcome;
    ASSERT_TRUE(take_reference(shipped.front().c_str(), english, outcome));
    const std::size_t keys = [&english] {
        std::vector<std::string_view> seen;
        for (const numbered_entry& e : english.entries) {
            if (std::find(seen.begin(), seen.end(), e.key) == seen.end()) {
                seen.push_back(e.key);
            }
        }
        return seen.size();
    }();
    english.name = "kavlor.str";
    for (std::size_t i = 1; i < shipped.size(); ++i) {
        SCOPED_TRACE(shipped[i]);
        memory_stream out;
        EXPECT_EQ(check_string_file(shipped[i].c_str(), out.get(), {&english}), check_passed);
        const std::string report = replaced(out.text(), shipped[i], "x.str");
        const std::string n = std::to_string(keys);
        const std::string translated =
            "x.str: " + n + " of " + n + " keys translated, 0 still as in kavlor.str, 0 missing";
        for (const std::string_view line : lines_of(report)) {
            EXPECT_TRUE(is_summary_line(line) || line == translated) << line;
        }
        EXPECT_NE(report.find("\n" + translated + "\n"), std::string::npos) << report;
    }
}

TEST(ShippedStringFiles, LeaveRoomToExtendThem) {
    // A user who adds texts or a translator whose lines run longer needs line breaks to
    // spare before the file is refused.
    constexpr int room = 80;
    for (const std::string& shipped : shipped_string_file_paths()) {
        const std::string contents = read_file(shipped);
        const auto breaks = std::count(contents.begin(), contents.end(), '\n');
        EXPECT_LE(breaks, max_line_breaks - room) << shipped;
    }
}

TEST(ShippedStringFiles, ListTheLookedUpKeysInTheCheckersOrder) {
    // The checker lists missing keys in this order, which a writer finds in the shipped file.
    const std::vector<std::string> wanted = looked_up_keys();
    for (const std::string& path : shipped_string_file_paths()) {
        SCOPED_TRACE(path);
        std::vector<std::string> looked_up;
        for (const std::string& key : keys_in_file_order(read_file(path))) {
            if (std::find(wanted.begin(), wanted.end(), key) != wanted.end()) {
                looked_up.push_back(key);
            }
        }
        EXPECT_EQ(looked_up, wanted);
    }
}

TEST(ShippedStringFiles, EveryRolledProfileShowsItsTexts) {
    // Thousands of profiles in both modes: a rare condition comes once in twenty, so every
    // key gets its turn. None may show the missing-text fallback, and no line, the score line
    // with its number included, may be wider than 76 columns.
    for (const std::string& path : shipped_string_file_paths()) {
        for (const bool alt : {false, true}) {
            SCOPED_TRACE(path + (alt ? ", alternative mode" : ""));
            captured_output out;
            ASSERT_EQ(load_string_table(path.c_str(), known_keys), 1);
            show_string(key_fallback);
            const std::string fallback = out.text();
            const std::vector<std::string_view> fallback_lines = lines_of(fallback);
            ASSERT_FALSE(fallback_lines.empty());
            settings.alt_mode = alt;
            seed_dice(20261220);
            for (int i = 0; i < 5000; ++i) {
                profile_step();
            }
            const std::string all = out.text();
            int missing = 0;
            int wide = 0;
            for (const std::string_view line :
                 lines_of(std::string_view(all).substr(fallback.size()))) {
                const bool fell_back = line == "Error: String not Found" ||
                                       std::find(fallback_lines.begin(), fallback_lines.end(),
                                                 line) != fallback_lines.end();
                if (fell_back && ++missing <= 3) {
                    ADD_FAILURE() << "the fallback shows: " << line;
                }
                if (text_width(line) > terminal_text_width && ++wide <= 3) {
                    ADD_FAILURE() << text_width(line) << " columns: " << line;
                }
            }
            EXPECT_EQ(missing, 0);
            EXPECT_EQ(wide, 0);
        }
    }
}

}  // namespace
