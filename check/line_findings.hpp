// Findings about one line of a string file, written in the form compilers use, which
// editors read to jump to the line: FILE:LINE: message, or FILE:LINE:COLUMN: message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct line_finding {
    std::int64_t line = 0;
    std::int64_t column = 0;  // 0: the finding is about the whole line
    std::string message;
};
using line_findings = std::vector<line_finding>;

// Writes each finding as a line of its own to `out`, in file order (findings about the same
// place in the order they were made), with `name` as FILE. Write failures are left to the
// stream's error flag.
void write_line_findings(std::FILE* out, std::string_view name, line_findings findings);
