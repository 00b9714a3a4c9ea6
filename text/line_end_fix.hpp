// The fix both programs offer for a string file with CR LF line ends, worded the same in
// each: kavlor when it refuses such a file for its line breaks, kavlor-check whenever it
// finds one.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/shell_word.hpp"
#include "text/text_lines.hpp"

// How many line breaks the file that `outcome` describes holds once the command of
// spell_line_end_fix ran on it: sed takes off the CR of each CR LF pair, and a CR that is the
// file's last byte as well, since its last line ends there.
constexpr std::int64_t line_breaks_with_lf_alone(const read_outcome& outcome) {
    return counted_line_breaks(outcome) - outcome.crlf_pairs - (outcome.ends_with_cr ? 1 : 0);
}

// Whether the command of spell_line_end_fix mends the file that `outcome` describes: it
// holds CR LF pairs, and without their CRs it fits the limit. A file whose CRs stand alone
// it cannot help, and one that ends with a CR would lose its last line to it.
constexpr bool line_end_fix_helps(const read_outcome& outcome) {
    return outcome.crlf_pairs > 0 && !outcome.ends_with_cr &&
           line_breaks_with_lf_alone(outcome) <= max_line_breaks;
}

// Whether the file holds CR LF pairs and would hold too many line breaks without them too:
// then no line-end fix helps it.
constexpr bool too_many_lines_with_lf_alone(const read_outcome& outcome) {
    return outcome.crlf_pairs > 0 && line_breaks_with_lf_alone(outcome) > max_line_breaks;
}

// Hands "to use LF alone: sed -i 's/\r$//' " and `path` as one shell word (see
// spell_shell_word) to `sink`, called with std::string_view pieces; for a `path` that is a
// symbolic link, the file it leads to (see file_behind_link): sed -i would put a mended copy
// in the link's place and leave the file it shares as it was.
template <typename Sink>
void spell_line_end_fix(const char* path, Sink&& sink) {
    sink("to use LF alone: sed -i 's/\\r$//' ");
    std::array<char, PATH_MAX> room{};
    spell_shell_word(file_behind_link(path, room), sink);
}
