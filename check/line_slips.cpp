/*
 * Looks through the loaded lines for small mistakes that keep a line from being an entry, and for
 * entry bytes that are not valid UTF-8. Findings are appended as they turn up, without sorting, to
 * a list that the caller owns and may already have filled. The tests rely on entry lines having
 * their leading colon put back, which also keeps the columns in step with the file.
 */
#include "check/line_slips.hpp"

#include <string_view>

#include "check/key_typos.hpp"
#include "check/looked_up_keys.hpp"
#include "check/shown_keys.hpp"
#include "check/utf8_validity.hpp"

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Whether `line` begins with a colon and holds another after it, as an entry line does.
bool is_entry_shaped(std::string_view line) {
    return line.starts_with(':') && line.find(':', 1) != std::string_view::npos;
}

void add_byte_order_mark(line_findings& findings, const file_line& line) {
    const std::string_view bytes = line.bytes;
    if (!bytes.starts_with(byte_order_mark)) {
        return;
    }
    // Without the mark, ":he:text" would have the shape of an entry, so the message says that one
    // is lost; for a comment line it only says that the mark becomes part of the line.
    findings.push_back(
        {line.number, 0,
         is_entry_shaped(bytes.substr(byte_order_mark.size()))
             ? "the file begins with a byte-order mark, so its first line is no entry; save "
               "it without one"
             : "the file begins with a byte-order mark, which kavlor takes as part of its "
               "first line; save it without one"});
}

void add_blank_before_colon(line_findings& findings, const file_line& line) {
    const std::string_view bytes = line.bytes;
    const std::size_t first = bytes.find_first_not_of(" \t");
    // Position 0 means nothing stands before the first visible byte, and npos means that the line
    // is empty or all blank.
    if (first == 0 || first == std::string_view::npos || bytes[first] != ':') {
        return;
    }
    findings.push_back(
        {line.number, 0, "the line begins with white space before its colon, so it is no entry"});
}

void add_missing_second_colon(line_findings& findings, const file_line& line,
                              const std::vector<std::string>& wanted) {
    const std::string_view bytes = line.bytes;
    if (line.entry >= 0 || !bytes.starts_with(':')) {
        return;
    }
    const std::string_view key = bytes.substr(1);
    // looked_up_start wants a key with something after it, so a line that is just ":dv8" needs the
    // exact test first; ":dv8Devotion" gets dv8 from the second.
    const std::string_view start = contains(wanted, key) ? key : looked_up_start(key, wanted);
    if (!start.empty()) {
        findings.push_back({line.number, 0,
                            "no second colon, so the line is no entry; is the colon after " +
                                std::string(start) + " missing?"});
    }
}

void add_invalid_utf8(line_findings& findings, const file_line& line) {
    if (line.entry < 0) {
        return;
    }
    const std::vector<std::size_t> invalid = invalid_utf8_bytes(line.bytes);
    if (invalid.empty()) {
        return;
    }
    // The column is that of the first bad byte alone; the others are only counted, so three bad
    // bytes give one finding with "and 2 more bytes".
    const std::size_t first = invalid.front();
    std::string message = quoted_text(line.bytes.substr(first, 1));
    message = message.substr(1, message.size() - 2);  // the \xNN alone
    if (invalid.size() == 1) {
        message += " is no UTF-8; kavlor shows it as it stands";
    } else {
        message += " and " + std::to_string(invalid.size() - 1) + " more " +
                   (invalid.size() == 2 ? "byte" : "bytes") +
                   " of the line are no UTF-8; kavlor shows them as they stand";
    }
    findings.push_back(
        {line.number, static_cast<std::int64_t>(display_column(line.bytes, first)), message});
}

}  // namespace

void add_line_slips(line_findings& findings, const std::vector<file_line>& lines,
                    const std::vector<std::string>& wanted) {
    // front() on an empty vector is undefined, and a file may have no lines.
    if (!lines.empty()) {
        add_byte_order_mark(findings, lines.front());
    }
    for (const file_line& line : lines) {
        add_blank_before_colon(findings, line);
        add_missing_second_colon(findings, line, wanted);
        add_invalid_utf8(findings, line);
    }
}
