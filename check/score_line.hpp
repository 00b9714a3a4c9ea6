// The score line, which kavlor makes from every spf text, each expanded as a format with the
// score, one after the other on one line: what it shows and how wide it stands.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// What the spf texts make of the score line, as kavlor writes it.
struct score_line_facts {
    // The %s conversions, those that show any of the score and those that show all of it (a
    // precision below the score's three characters cuts it short, one of 0 hides it).
    long long conversions = 0;
    long long shown = 0;
    long long shown_whole = 0;
    // The '%' signs that begin neither %s nor %% and are printed as they stand, and those of
    // them that read as a conversion (%S, %d, %5f, %99999999999s), where %s was meant.
    long long stray_percents = 0;
    long long other_conversions = 0;
    // The columns of the line with a score, field widths included; a width of 2147483647
    // makes it 2 GiB.
    std::uint64_t width = 0;
};

// Returns the facts of the score line that the spf texts `texts` make, in file order; each
// text is a view into the loaded table, which holds a NUL where it ends.
score_line_facts judge_score_line(const std::vector<std::string_view>& texts);

// Whether the line shows the score once, whole and as written, and fits a terminal.
bool is_sound(const score_line_facts& facts);
