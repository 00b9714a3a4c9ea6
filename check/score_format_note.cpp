#include "check/score_format_note.hpp"

#include <string>
#include <vector>

#include "check/report_lines.hpp"
#include "check/shown_keys.hpp"
#include "profile/rating_keys.hpp"
#include "text/format_expansion.hpp"

void write_score_format_note(std::FILE* out, const char* text) {
    const format_census census = count_conversions(text);
    if (census.conversions == 1 && census.stray_percents == 0) {
        return;
    }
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
    write_list(out, std::string(score_key) + " " + quoted_text(text), problems, ';');
}
