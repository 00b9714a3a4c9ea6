#include "check/score_format_note.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check/report_lines.hpp"
#include "check/shown_keys.hpp"
#include "check/utf8_width.hpp"
#include "profile/rating_keys.hpp"
#include "text/format_expansion.hpp"

namespace {

// The score as the program shows it: a digit, a point and the tenths (0.0 to 5.0).
constexpr std::size_t score_text_length = 3;

// The columns of the score line `text` makes: what it expands to, less the continuation
// bytes of its UTF-8, which all come from its own letters (the score is ASCII).
std::uint64_t score_line_width(const char* text) {
    const std::uint64_t continuation_bytes = std::strlen(text) - utf8_width(text);
    return expanded_size(text, score_text_length) - continuation_bytes;
}

}  // namespace

void write_score_format_note(std::FILE* out, const char* text) {
    const format_census census = count_conversions(text);
    std::vector<std::string> problems;
    if (census.conversions == 0) {
        problems.emplace_back("no %s, so the score is not shown");
    } else if (census.conversions > 1) {
        const std::string n = std::to_string(census.conversions);
        problems.push_back(n + " %s conversions, so the score is shown " + n + " times");
    }
    if (census.stray_percents == 1) {
        problems.emplace_back("one % begins neither %s nor %% and is printed as it stands");
    } else if (census.stray_percents > 1) {
        problems.push_back(std::to_string(census.stray_percents) +
                           " % begin neither %s nor %% and are printed as they stand");
    }
    // A field's width or precision can make the line far wider than the text (2 GiB for a
    // width of 2147483647), on every profile.
    if (const std::uint64_t width = score_line_width(text); width > list_width) {
        problems.push_back("the score line is " + std::to_string(width) +
                           " columns wide, more than " + std::to_string(list_width));
    }
    if (!problems.empty()) {
        write_list(out, std::string(score_key) + " " + quoted_text(text), problems, ';');
    }
}
