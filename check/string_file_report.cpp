#include "check/string_file_report.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/printable_name.hpp"
#include "base/shell_word.hpp"
#include "check/keys.hpp"
#include "check/lines.hpp"
#include "check/reference_comparison.hpp"
#include "check/score_line.hpp"
#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"
#include "text/line_end_fix.hpp"
#include "text/string_table.hpp"

namespace {

// Lists wrap before this column, so that the report reads well in a terminal of 80.
constexpr std::size_t list_width = 76;

// A file whose lines are nearly all in another encoding gets one finding about the file, and
// only this many about its lines.
constexpr std::size_t encoding_examples = 3;

std::string number(long long n) {
    return std::to_string(n);
}

// "1 key", "2 keys".
std::string counted(long long n, std::string_view one, std::string_view many) {
    return number(n) + " " + std::string(n == 1 ? one : many);
}

// "a", "a or b", "a, b or c" (or "and" for `last`).
std::string joined(const std::vector<std::string>& items, std::string_view last = " or ") {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? "" : i + 1 == items.size() ? std::string(last) : ", ";
        text += items[i];
    }
    return text;
}

std::vector<std::string> shown_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> shown;
    std::transform(keys.begin(), keys.end(), std::back_inserter(shown),
                   [](const std::string& key) { return shown_key(key); });
    return shown;
}

std::vector<std::string_view> views_of(const std::vector<std::string>& keys) {
    return {keys.begin(), keys.end()};
}

// A finding about one line, or a place in it.
struct line_finding {
    std::int64_t line = 0;
    std::int64_t column = 0;  // 0: about the whole line
    std::string message;
};

// The report as it is gathered: its lines in the order they are written, each without the
// file's name.
struct report {
    std::vector<std::string> summary;
    std::vector<std::string> file_findings;
    std::vector<line_finding> line_findings;
};

// Adds "label: a, b, c" to `lines`, wrapped before list_width into lines of their own, each
// after the first going on after two spaces. Every line of the report begins with the file's
// name: `name_width` is the columns it and its ": " take.
void add_list(std::vector<std::string>& lines, std::size_t name_width, std::string label,
              const std::vector<std::string>& items) {
    std::string line = std::move(label) + ":";
    std::size_t width = name_width + text_width(line);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string piece = " " + items[i] + (i + 1 < items.size() ? "," : "");
        const std::size_t piece_width = text_width(piece);
        if (i > 0 && width + piece_width > list_width) {
            lines.push_back(std::move(line));
            line = " ";
            width = name_width + 1;
        }
        line += piece;
        width += piece_width;
    }
    lines.push_back(std::move(line));
}

// ---------------------------------------------------------------- the file's line breaks

std::string line_break_summary(const read_outcome& file) {
    const std::int64_t breaks = counted_line_breaks(file);
    if (breaks > max_line_breaks) {
        return counted(breaks, "line break", "line breaks") + ", " +
               number(breaks - max_line_breaks) + " over the limit of " + number(max_line_breaks);
    }
    // Room is counted in lines that end as most of the file's lines do: two line breaks a
    // line where CR LF pairs end more lines than LF and CR alone, else one.
    const std::int64_t other_ends = breaks - 2 * file.crlf_pairs;
    const bool crlf = file.crlf_pairs > other_ends;
    const std::int64_t room = (max_line_breaks - breaks) / (crlf ? 2 : 1);
    return number(breaks) + " of " + number(max_line_breaks) + " line breaks; " +
           (room == 0 ? std::string("no room for more lines")
                      : "room for " + number(room) + " more " + (room == 1 ? "line" : "lines")) +
           (crlf ? " ending in CR LF" : "");
}

// The file's line breaks, its CRs and the fix for them, if any: summary lines, so that the
// summary alone says why a file of CR LF lines does not load, and how to mend it.
void add_line_breaks(report& r, const char* path, const read_outcome& file) {
    r.summary.push_back(line_break_summary(file));
    if (file.carriage_returns > 0) {
        r.summary.push_back("holds " + counted(file.carriage_returns, "CR byte", "CR bytes") +
                            "; each CR LF pair counts as two line breaks");
    }
    if (line_end_fix_helps(file)) {
        std::string fix;
        spell_line_end_fix(path, [&fix](std::string_view piece) { fix += piece; });
        r.summary.push_back(fix);
    } else if (too_many_lines_with_lf_alone(file)) {
        r.summary.push_back("with LF alone it would still hold " +
                            number(line_breaks_with_lf_alone(file)) + " line breaks, more than " +
                            number(max_line_breaks));
    }
}

void add_unread_last_line(report& r, const read_outcome& file) {
    if (file.trailing_bytes > 0) {
        r.line_findings.push_back(
            {line_after_last_break(file), 0, "the last line has no line break, so it is not read"});
    }
}

// ---------------------------------------------------------------- keys

// The keys of `entries` in file order, each once; each key is hashed once, however long.
std::vector<std::string_view> distinct_keys(const std::vector<numbered_entry>& entries) {
    std::vector<std::string_view> keys;
    std::unordered_set<std::string_view> seen;
    for (const numbered_entry& e : entries) {
        if (seen.insert(e.key).second) {
            keys.push_back(e.key);
        }
    }
    return keys;
}

// The looked-up keys that the file has no entry for. -h without a topic shows every key that
// begins with the help page's two bytes, as kavlor compares them; every other key is looked
// up whole.
std::vector<std::string> missing_keys(const std::vector<std::string>& wanted,
                                      const std::vector<std::string_view>& present) {
    const std::unordered_set<std::string_view> have(present.begin(), present.end());
    const bool help_page = std::any_of(present.begin(), present.end(), [](std::string_view key) {
        return key.starts_with(std::string_view(key_help).substr(0, 2));
    });
    std::vector<std::string> missing;
    std::copy_if(
        wanted.begin(), wanted.end(), std::back_inserter(missing),
        [&](const std::string& key) { return key == key_help ? !help_page : !have.contains(key); });
    return missing;
}

std::string blank_name(char blank) {
    return blank == ' ' ? "a space" : "a tab";
}

// The finding about `key` for its verdict; empty for a help topic, which has none.
std::string key_finding(std::string_view key, const key_verdict& verdict) {
    const std::string shown = quoted_text(key);
    switch (verdict.kind) {
        case key_verdict_kind::help_topic:
            return {};
        case key_verdict_kind::empty:
            return "empty key: the line begins with two colons, and neither kavlor nor -h "
                   "reaches it";
        case key_verdict_kind::blank_only:
            return "key " + shown + " is nothing but white space";
        case key_verdict_kind::blank_ends: {
            std::vector<std::string> ends;
            if (verdict.front_blank != '\0') {
                ends.push_back("begins with " + blank_name(verdict.front_blank));
            }
            if (verdict.back_blank != '\0') {
                ends.push_back("ends with " + blank_name(verdict.back_blank));
            }
            const bool both = ends.size() == 2;
            return "key " + shown + " " + joined(ends, " and ") + "; " +
                   (verdict.meant.empty() ? std::string("kavlor takes ") + (both ? "them" : "it") +
                                                " as part of the key"
                                          : "kavlor looks up " + quoted_text(verdict.meant));
        }
        case key_verdict_kind::runs_into_text:
            return "key " + shown + " runs into its text; is the colon after " +
                   std::string(verdict.meant) + " missing?";
        case key_verdict_kind::near_missing: {
            std::vector<std::string> keys = shown_keys(verdict.keys);
            if (verdict.more > 0) {
                keys.push_back(number(static_cast<long long>(verdict.more)) + " more");
            }
            return "key " + shown + " is not looked up; did you mean " + joined(keys) + "?";
        }
        case key_verdict_kind::other_case:
            return "key " + shown +
                   " is not looked up: keys are case sensitive, and kavlor looks up " +
                   joined(shown_keys(verdict.keys));
        case key_verdict_kind::out_of_family:
            return "key " + shown + " is not looked up: kavlor looks up " +
                   joined(join_key_runs(views_of(verdict.keys)), ", ");
        case key_verdict_kind::topic_among_own: {
            const std::string head(verdict.meant);
            return "help topic " + shown + " begins with " + head +
                   " like kavlor's own keys, so -h" + head + " shows it only among them";
        }
    }
    return {};
}

// The findings about the keys that kavlor never looks up, at each of their lines, and the
// help topics among them.
void add_unreached_keys(report& r, std::vector<std::string_view>& topics,
                        const std::vector<numbered_entry>& entries,
                        const std::vector<std::string_view>& present, const key_context& context) {
    for (const std::string_view key : present) {
        if (contains(context.wanted, key)) {
            continue;
        }
        const std::string finding = key_finding(key, judge_unreached_key(key, context));
        if (finding.empty()) {
            topics.push_back(key);
            continue;
        }
        for (const numbered_entry& e : entries) {
            if (e.key == key) {
                r.line_findings.push_back({e.line, 0, finding});
            }
        }
    }
}

// ---------------------------------------------------------------- lines

std::string slip_finding(const line_slip& slip) {
    switch (slip.kind) {
        case line_slip_kind::byte_order_mark: {
            // Kavlor takes the mark as part of the line; where that costs an entry, say so.
            const bool first = slip.line == 1;
            const std::string effect = !slip.entry_shaped ? "which kavlor takes as part of the line"
                                       : first            ? "so the line is not an entry"
                                                          : "so it is not an entry";
            return first ? "the file begins with a byte-order mark, " + effect +
                               "; save the file without one"
                         : "the line begins with a byte-order mark, " + effect +
                               "; delete the mark (were files joined?)";
        }
        case line_slip_kind::blank_before_colon:
            return "the line begins with white space before its colon, so it is not an entry";
        case line_slip_kind::no_first_colon:
            return "no colon at the start, so the line is not an entry; is the colon before " +
                   std::string(slip.key) + " missing?";
        case line_slip_kind::no_second_colon:
            return "no second colon, so the line is not an entry; is the colon after " +
                   std::string(slip.key) + " missing?";
        case line_slip_kind::nul_ends_text:
            return "a NUL byte ends the text of " + shown_key(slip.key) +
                   " here; kavlor shows nothing after it";
        case line_slip_kind::nul_before_colon:
            return "a NUL byte before the second colon, so the line is not an entry: kavlor "
                   "reads a line only up to its first NUL";
        case line_slip_kind::nul_in_colon_line:
            return "a NUL byte: kavlor reads a line only up to its first NUL";
        case line_slip_kind::invalid_utf8: {
            char escape[4] = {};
            std::string message(escape, escape_byte(slip.byte, escape));
            if (slip.more == 0) {
                return message + " is not valid UTF-8; kavlor shows it as it stands";
            }
            return message + " and " +
                   counted(static_cast<long long>(slip.more), "more byte", "more bytes") +
                   " of the line are not valid UTF-8; kavlor shows them as they stand";
        }
    }
    return {};
}

// A file with bytes that are not UTF-8 and no character beyond ASCII in UTF-8 was saved in
// another encoding: one finding about the file, with the command that converts it, in the
// place of a finding on every line.
bool add_encoding_findings(report& r, const char* path, const encoding_census& census) {
    if (census.lines_with_invalid_utf8 == 0 || census.utf8_beyond_ascii) {
        return false;
    }
    r.file_findings.push_back("is not UTF-8: " +
                              counted(static_cast<long long>(census.lines_with_invalid_utf8),
                                      "line holds", "lines hold") +
                              " bytes that are not valid UTF-8, and none holds UTF-8 beyond ASCII");
    // Latin-1 has controls from 80 to 9F where Windows-1252 has letters and signs.
    const bool windows = census.windows_1252_signs && !census.undefined_in_windows_1252;
    // mv would put the converted copy in the place of a link, not of the file it shares.
    std::array<char, PATH_MAX> room{};
    const std::string file(file_behind_link(path, room));
    const std::string converted = file + ".utf8";
    r.file_findings.push_back(
        std::string("to convert it from ") +
        (windows ? "Windows-1252: iconv -f WINDOWS-1252" : "Latin-1: iconv -f ISO-8859-1") +
        " -t UTF-8 " + shell_word(file) + " >" + shell_word(converted) + " && mv " +
        shell_word(converted) + " " + shell_word(file));
    return true;
}

void add_line_slips(report& r, const char* path, const std::vector<file_line>& lines,
                    const std::vector<std::string>& wanted) {
    const examined_lines found = examine_lines(lines, wanted);
    const bool whole_file = add_encoding_findings(r, path, found.encoding);
    std::size_t encoding_lines = 0;
    for (const line_slip& slip : found.slips) {
        if (whole_file && slip.kind == line_slip_kind::invalid_utf8 &&
            ++encoding_lines > encoding_examples) {
            continue;
        }
        r.line_findings.push_back({slip.line, slip.column, slip_finding(slip)});
    }
}

void add_wide_texts(report& r, const std::vector<numbered_entry>& entries) {
    for (const wide_text& wide : wide_texts(entries)) {
        r.line_findings.push_back({wide.line, 0,
                                   "the text of " + shown_key(wide.key) + " is " +
                                       number(static_cast<long long>(wide.width)) +
                                       " columns wide, more than " + number(terminal_text_width)});
    }
}

// ---------------------------------------------------------------- the score line

std::string times(long long n) {
    return n == 1 ? "once" : number(n) + " times";
}

std::string score_line_problems(const score_line_facts& facts) {
    std::vector<std::string> problems;
    if (facts.conversions == 0) {
        problems.emplace_back("no %s, so the score is not shown");
    } else if (facts.shown == 0) {
        problems.emplace_back("every %s has a precision of 0, so the score is not shown");
    } else if (facts.shown > 1) {
        problems.push_back("the score is shown " + times(facts.shown));
    }
    if (const long long cut = facts.shown - facts.shown_whole; cut == 1) {
        problems.emplace_back("a precision below 3 cuts the score short");
    } else if (cut > 1) {
        problems.push_back("precisions below 3 cut the score short " + times(cut));
    }
    if (facts.stray_percents == 1) {
        problems.emplace_back("one % begins neither %s nor %% and is printed as it stands");
    } else if (facts.stray_percents > 1) {
        problems.push_back(number(facts.stray_percents) +
                           " % begin neither %s nor %% and are printed as they stand");
    }
    // The fix for each kind: a % meant as itself, and a conversion of the wrong letter.
    if (facts.stray_percents > facts.other_conversions) {
        problems.emplace_back("write %% for a %");
    }
    if (facts.other_conversions > 0) {
        problems.emplace_back("did you mean %s?");
    }
    if (facts.width > terminal_text_width) {
        problems.push_back("the score line is " + std::to_string(facts.width) +
                           " columns wide, more than " + number(terminal_text_width));
    }
    std::string text;
    for (const std::string& problem : problems) {
        text += (text.empty() ? "" : "; ") + problem;
    }
    return text;
}

// The finding about the score line that every spf entry makes together, at the first one.
void add_score_line(report& r, const std::vector<numbered_entry>& entries) {
    std::vector<std::string_view> texts;
    std::vector<std::string> lines;
    std::int64_t first = 0;
    for (const numbered_entry& e : entries) {
        if (e.key == score_key) {
            texts.push_back(e.text);
            lines.push_back(number(e.line));
            first = first == 0 ? e.line : first;
        }
    }
    if (texts.empty()) {
        return;
    }
    const score_line_facts facts = judge_score_line(texts);
    if (is_sound(facts)) {
        return;
    }
    const std::string label =
        std::string(score_key) + " " +
        (texts.size() == 1 ? quoted_text(texts.front())
                           : "on lines " + joined(lines, " and ") + ", one score line");
    r.line_findings.push_back({first, 0, label + ": " + score_line_problems(facts)});
}

// ---------------------------------------------------------------- the translation

void add_translation(report& r, std::size_t name_width, const std::vector<numbered_entry>& entries,
                     const reference_file& reference) {
    const translation_status status = compare_with_reference(entries, reference);
    const auto lacking = static_cast<long long>(status.lacking.size());
    const auto total = static_cast<long long>(status.reference_keys);
    const auto still = static_cast<long long>(status.untranslated_keys);
    r.summary.push_back(number(total - still - lacking) + " of " + counted(total, "key", "keys") +
                        " translated, " + number(still) + " still as in " + reference.name + ", " +
                        number(lacking) + " missing");
    if (!status.lacking.empty()) {
        add_list(r.file_findings, name_width,
                 "lacks " + counted(lacking, "key", "keys") + " of " + reference.name,
                 join_key_runs(status.lacking));
    }
    if (!status.extra.empty()) {
        add_list(r.file_findings, name_width,
                 "has " + counted(static_cast<long long>(status.extra.size()), "key", "keys") +
                     " that " + reference.name + " lacks",
                 join_key_runs(status.extra));
    }
    for (const untranslated_entry& e : status.untranslated) {
        r.line_findings.push_back({e.line, 0,
                                   "the text of " + shown_key(e.key) + " is still as on line " +
                                       number(e.reference_line) + " of " + reference.name});
    }
    for (const entry_count_change& c : status.count_changes) {
        r.line_findings.push_back({c.line, 0,
                                   shown_key(c.key) + " has " +
                                       counted(static_cast<long long>(c.here), "entry", "entries") +
                                       " here and " + number(static_cast<long long>(c.there)) +
                                       " in " + reference.name +
                                       "; each is a line of the profile"});
    }
}

// ---------------------------------------------------------------- writing

void write_line(std::FILE* out, const std::string& name, const std::string& line) {
    const std::string whole = name + ": " + line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), out);
}

void write_report(std::FILE* out, const std::string& name, report& r, bool summary_only) {
    for (const std::string& line : r.summary) {
        write_line(out, name, line);
    }
    if (summary_only) {
        return;
    }
    for (const std::string& line : r.file_findings) {
        write_line(out, name, line);
    }
    std::stable_sort(r.line_findings.begin(), r.line_findings.end(),
                     [](const line_finding& a, const line_finding& b) {
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    for (const line_finding& f : r.line_findings) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on ":" + a string.
        std::string place = name + ":" + number(f.line);
        if (f.column > 0) {
            place += ':';
            place += number(f.column);
        }
        write_line(out, place, f.message);
    }
}

// The report on a file that does not load: why, which of the two files it is where the
// command line named only the reference, and what its line breaks say where they were
// counted.
void gather_load_failure(report& r, const char* path, const read_outcome& file,
                         const report_request& request) {
    reason_words words;
    r.summary.push_back("does not load (error code " + number(file.code) +
                        "): " + describe_read_failure(file, words));
    if (request.reference != nullptr && request.default_file) {
        r.summary.push_back("the file checked, as none was given; " + request.reference->name +
                            " is the reference");
    }
    // Line breaks counted in a file that gave more than its size say nothing of the file.
    if (file.kind == file_kind::regular && file.bytes_read <= file.size &&
        (file.code == 0 || file.code == read_too_many_lines)) {
        add_line_breaks(r, path, file);
        add_unread_last_line(r, file);
    }
}

}  // namespace

int check_string_file(const char* path, std::FILE* out, const report_request& request) {
    const std::string name = printable_name(path);
    const std::size_t name_width = text_width(name) + 2;
    report r;
    // Once, through the program's own reader and loader, which print nothing of their own.
    if (load_string_table(path, known_keys) == 0) {
        gather_load_failure(r, path, loaded_table.file, request);
        release_string_table();
        write_report(out, name, r, request.summary_only);
        return check_failed;
    }
    const read_outcome& file = loaded_table.file;
    const std::vector<file_line> lines = loaded_lines();
    const std::vector<numbered_entry> entries = entries_of(lines);
    const std::vector<std::string_view> present = distinct_keys(entries);
    r.summary.push_back("loads, " +
                        counted(static_cast<long long>(entries.size()), "entry", "entries") +
                        " under " + counted(static_cast<long long>(present.size()), "key", "keys"));
    add_line_breaks(r, path, file);

    std::vector<std::string> wanted = looked_up_keys();
    std::vector<std::string> missing = missing_keys(wanted, present);
    const bool complete = missing.empty();
    if (complete) {
        r.summary.emplace_back("missing keys: none");
    } else {
        add_list(r.summary, name_width,
                 "missing keys (" + number(static_cast<long long>(missing.size())) + " of " +
                     number(static_cast<long long>(wanted.size())) + ")",
                 join_key_runs(views_of(missing)));
    }
    const key_context context = make_key_context(std::move(wanted), std::move(missing));

    std::vector<std::string_view> topics;
    add_line_slips(r, path, lines, context.wanted);
    add_unreached_keys(r, topics, entries, present, context);
    add_score_line(r, entries);
    add_wide_texts(r, entries);
    add_unread_last_line(r, file);
    if (!topics.empty()) {
        add_list(r.summary, name_width, "help topics (only -h shows them)", join_key_runs(topics));
    }
    if (request.reference != nullptr) {
        add_translation(r, name_width, entries, *request.reference);
    }
    write_report(out, name, r, request.summary_only);
    // The findings hold views into the table: it is released only now.
    release_string_table();
    return complete ? check_passed : check_failed;
}
