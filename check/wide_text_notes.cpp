/*
 * Measures each entry's text in characters, not bytes, and appends a finding when it exceeds the
 * limit.
 */
#include "check/wide_text_notes.hpp"

#include "check/report_lines.hpp"
#include "check/shown_keys.hpp"
#include "check/utf8_width.hpp"
#include "profile/rating_keys.hpp"

void add_wide_text_findings(line_findings& findings, const std::vector<numbered_entry>& entries) {
    for (const numbered_entry& e : entries) {
        const std::size_t width = utf8_width(e.text);
        // A text of exactly list_width columns passes: with a limit of 76, 77 is the first width
        // reported.
        if (width > list_width && e.key != score_key) {
            findings.push_back({e.line, 0,
                                "the text of " + shown_key(e.key) + " is " + std::to_string(width) +
                                    " columns wide, more than " + std::to_string(list_width)});
        }
    }
}
