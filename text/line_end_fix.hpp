// The fix both programs offer for a string file with CR LF line ends, worded the same in
// each: kavlor when it refuses such a file for its line breaks, kavlor-check whenever it
// finds one.
#pragma once

#include <string_view>

#include "base/shell_word.hpp"
#include "text/text_lines.hpp"

// Whether the command of spell_line_end_fix changes the file that `outcome` describes: it
// takes off only a CR that an LF follows, so it cannot help a file whose CRs stand alone.
constexpr bool line_end_fix_helps(const read_outcome& outcome) {
    return outcome.crlf_pairs > 0;
}

// Hands "to use LF alone: sed -i 's/\r$//' " and `path` as one shell word (see
// spell_shell_word) to `sink`, called with std::string_view pieces.
template <typename Sink>
void spell_line_end_fix(std::string_view path, Sink&& sink) {
    sink("to use LF alone: sed -i 's/\\r$//' ");
    spell_shell_word(path, sink);
}
