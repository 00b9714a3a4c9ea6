#include "check/score_format_note.hpp"

#include <cstdint>
#include <string_view>

#include "check/report_lines.hpp"
#include "check/utf8_width.hpp"
#include "text/format_expansion.hpp"

namespace {

// A score as the program shows it, a digit, a point and the tenths (0.0 to 5.0).
constexpr std::size_t score_text_length = 3;

// How often the score came through an expansion: at all, and whole (a precision may cut it).
struct marker_count {
    long long starts = 0;
    long long ends = 0;
};

// How often the score shows in the expansion of `text`, read off its conversions: a
// precision of 0 shows none of it, one below its length only its start.
marker_count score_shown(const std::string& text) {
    marker_count shown;
    walk_format(text.c_str(), [&shown](const format_piece& piece) {
        if (piece.kind == format_piece_kind::conversion) {
            const std::size_t length = shown_length(piece.conversion, score_text_length);
            shown.starts += length > 0 ? 1 : 0;
            shown.ends += length == score_text_length ? 1 : 0;
        }
        return true;
    });
    return shown;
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
