#include "check/score_format_note.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "check/report_lines.hpp"
#include "check/utf8_width.hpp"
#include "text/format_expansion.hpp"

namespace {

// A score as the program shows it, a digit, a point and the tenths (0.0 to 5.0), made of
// bytes that tell its first and its last character apart from the rest: where a precision
// cuts it, its start shows without its end.
constexpr char marked_score[] = "\x01\x02\x03";
constexpr std::size_t score_text_length = sizeof marked_score - 1;

// How often the start and the end of the marked score came through an expansion.
struct marker_count {
    long long starts = 0;
    long long ends = 0;
};
marker_count counted;

void count_markers(std::string_view piece) {
    for (const char ch : piece) {
        counted.starts += ch == marked_score[0] ? 1 : 0;
        counted.ends += ch == marked_score[2] ? 1 : 0;
    }
}

// Wider expansions are not made: their padding alone would take seconds to look through.
constexpr std::uint64_t widest_expansion = std::uint64_t{1} << 20;

// How often the score shows in the expansion of `text`: at all, and whole. The text's own
// marker bytes, which come through as they stand, are not counted. A text that expands to
// more than widest_expansion bytes is counted by its conversions, each taken to show the
// score whole; its width is reported all the same.
marker_count score_shown(const std::string& text) {
    if (expanded_size(text.c_str(), score_text_length) > widest_expansion) {
        const long long conversions = count_conversions(text.c_str()).conversions;
        return {conversions, conversions};
    }
    counted = {};
    expand_format(text.c_str(), marked_score, count_markers);
    counted.starts -= std::count(text.begin(), text.end(), marked_score[0]);
    counted.ends -= std::count(text.begin(), text.end(), marked_score[2]);
    return counted;
}

// The columns of the line `text` makes with a score: what it expands to, less the
// continuation bytes of its UTF-8, which all come from its own letters (the score is ASCII).
std::uint64_t score_line_width(const std::string& text) {
    const std::uint64_t continuation_bytes = text.size() - utf8_width(text);
    return expanded_size(text.c_str(), score_text_length) - continuation_bytes;
}

std::string times(long long n) {
    return n == 1 ? "once" : std::to_string(n) + " times";
}

}  // namespace

std::string score_line_problems(const std::vector<std::string>& texts) {
    long long conversions = 0;
    long long stray_percents = 0;
    marker_count shown;
    std::uint64_t width = 0;
    for (const std::string& text : texts) {
        const format_census census = count_conversions(text.c_str());
        conversions += census.conversions;
        stray_percents += census.stray_percents;
        const marker_count here = score_shown(text);
        shown.starts += here.starts;
        shown.ends += here.ends;
        width += score_line_width(text);
    }
    std::vector<std::string> problems;
    if (conversions == 0) {
        problems.emplace_back("no %s, so the score is not shown");
    } else if (shown.starts == 0) {
        problems.emplace_back("every %s has a precision of 0, so the score is not shown");
    } else if (shown.starts > 1) {
        problems.push_back("the score is shown " + times(shown.starts));
    }
    if (const long long cut = shown.starts - shown.ends; cut == 1) {
        problems.emplace_back("a precision below 3 cuts the score short");
    } else if (cut > 1) {
        problems.push_back("precisions below 3 cut the score short " + times(cut));
    }
    if (stray_percents == 1) {
        problems.emplace_back("one % begins neither %s nor %% and is printed as it stands");
    } else if (stray_percents > 1) {
        problems.push_back(std::to_string(stray_percents) +
                           " % begin neither %s nor %% and are printed as they stand");
    }
    // A field's width or precision can make the line far wider than the text (2 GiB for a
    // width of 2147483647), on every profile.
    if (width > list_width) {
        problems.push_back("the score line is " + std::to_string(width) +
                           " columns wide, more than " + std::to_string(list_width));
    }
    std::string joined;
    for (const std::string& problem : problems) {
        joined += (joined.empty() ? "" : "; ") + problem;
    }
    return joined;
}
