// What the checker says about the score line, which kavlor makes from every spf text, each
// expanded as a format with the score, one after the other on one line.
#pragma once

#include <string>
#include <vector>

// Returns the problems of the score line that the spf texts `texts` make, in file order, as
// kavlor writes it: how often the score shows (never, more than once, or cut short by a
// precision below its three characters), the % signs that are printed as they stand, and a
// line wider than list_width columns with a score. Joined by "; "; an empty text when the
// line shows the score once, whole and as written, and fits. A text that expands to more
// than a mebibyte is taken to show the score whole at each %s: the width says the rest.
std::string score_line_problems(const std::vector<std::string>& texts);
