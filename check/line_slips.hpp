// Slips that a line of a string file shows by itself, whatever its key: each makes a line
// that looks like an entry none, or shows bytes that a terminal cannot.
#pragma once

#include <string>
#include <vector>

#include "check/file_lines.hpp"
#include "check/line_findings.hpp"

// Adds to `findings` one finding for each of these in `lines`: a byte-order mark before the
// first line; a line that begins with spaces or tabs and then a colon; a line that begins
// with a colon and a key of `wanted` but holds no second colon; bytes of an entry line that
// are no UTF-8 (at the column of the first of them). Each says what kavlor makes of it.
void add_line_slips(line_findings& findings, const std::vector<file_line>& lines,
                    const std::vector<std::string>& wanted);
