// What the checker says about texts too wide for a terminal line.
#pragma once

#include <vector>

#include "check/file_lines.hpp"
#include "check/line_findings.hpp"

// Adds to `findings` one for every text of `entries` wider than list_width columns, at its
// line. The spf texts are left to the score line's findings: kavlor expands them first.
void add_wide_text_findings(line_findings& findings, const std::vector<numbered_entry>& entries);
