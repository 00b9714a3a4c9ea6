#include "check/string_file_report.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/printable_name.hpp"
#include "check/file_lines.hpp"
#include "check/line_findings.hpp"
#include "check/line_slips.hpp"
#include "check/looked_up_keys.hpp"
#include "check/reference_comparison.hpp"
#include "check/report_lines.hpp"
#include "check/score_format_note.hpp"
#include "check/shown_keys.hpp"
#include "check/unreached_keys.hpp"
#include "check/wide_text_notes.hpp"
#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"
#include "text/line_end_fix.hpp"
#include "text/string_table.hpp"
#include "text/text_lines.hpp"

namespace {

// The keys of `entries` in file order, each once.
std::vector<std::string> distinct_keys(const std::vector<numbered_entry>& entries) {
    std::vector<std::string> keys;
    for (const numbered_entry& e : entries) {
        if (!contains(keys, e.key)) {
            keys.push_back(e.key);
        }
    }
    return keys;
}

// The line-break count against the limit, with the findings that explain a surprising count.
void write_line_breaks(std::FILE* out, const std::string& name, const char* path,
                       const read_outcome& file) {
    if (file.line_breaks <= max_line_breaks) {
        std::fprintf(out, "line breaks: %lld of %d\n", static_cast<long long>(file.line_breaks),
                     max_line_breaks);
    } else {
        std::fprintf(out, "line breaks: %lld, over the limit of %d\n",
                     static_cast<long long>(file.line_breaks), max_line_breaks);
    }
    if (file.carriage_returns > 0) {
        std::fprintf(out, "%s: holds %lld CR %s; each CR LF pair counts as two line breaks\n",
                     name.c_str(), static_cast<long long>(file.carriage_returns),
                     plural(file.carriage_returns, "byte", "bytes"));
    }
    if (line_end_fix_helps(file)) {
        std::string fix;
        spell_line_end_fix(path, [&fix](std::string_view piece) { fix += piece; });
        std::fprintf(out, "%s: %s\n", name.c_str(), fix.c_str());
    }
}

// The bytes after the last line break, which form no line.
void add_unread_last_line(line_findings& findings, const read_outcome& file) {
    if (file.trailing_bytes > 0) {
        findings.push_back(
            {line_after_last_break(), 0, "the last line has no line break, so it is not read"});
    }
}

// The findings about keys that kavlor never looks up, at each of their lines, and the list of
// the help topics among them.
void add_unreached_keys(line_findings& findings, std::vector<std::string>& topics,
                        const std::vector<numbered_entry>& entries, const key_context& context) {
    for (const std::string& key : distinct_keys(entries)) {
        if (contains(context.wanted, key)) {
            continue;
        }
        const std::string finding = unreached_key_finding(key, context);
        if (finding.empty()) {
            topics.push_back(key);
            continue;
        }
        for (const numbered_entry& e : entries) {
            if (e.key == key) {
                findings.push_back({e.line, 0, finding});
            }
        }
    }
}

// The finding about the score line that every spf entry makes together, at the first one.
void add_score_line(line_findings& findings, const std::vector<numbered_entry>& entries) {
    std::vector<std::string> texts;
    std::vector<std::int64_t> lines;
    for (const numbered_entry& e : entries) {
        if (e.key == score_key) {
            texts.push_back(e.text);
            lines.push_back(e.line);
        }
    }
    const std::string problems = texts.empty() ? std::string() : score_line_problems(texts);
    if (problems.empty()) {
        return;
    }
    std::string label = std::string(score_key) + " ";
    if (texts.size() == 1) {
        label += quoted_text(texts.front());
    } else {
        label += "on lines ";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            label += i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ";
            label += std::to_string(lines[i]);
        }
        label += ", one score line";
    }
    findings.push_back({lines.front(), 0, label + ": " + problems});
}

}  // namespace

int check_string_file(const char* path, std::FILE* out, const reference_file* reference) {
    const std::string name = printable_name(path);
    // Once, through the program's own reader and loader, which print nothing of their own.
    const bool loaded = load_string_table(path, known_keys) != 0;
    const read_outcome& file = loaded_table.file;
    if (!loaded) {
        reason_words words;
        std::fprintf(out, "%s: does not load (error code %d): %s\n", name.c_str(),
                     static_cast<int>(file.code), describe_read_failure(file, words));
        // Line breaks counted in a file that grew past its size say nothing of the file.
        if (file.kind == file_kind::regular && !file.grew &&
            (file.code == 0 || file.code == read_too_many_lines)) {
            write_line_breaks(out, name, path, file);
            line_findings findings;
            add_unread_last_line(findings, file);
            write_line_findings(out, name, std::move(findings));
        }
        release_string_table();
        return check_failed;
    }

    const std::vector<file_line> lines = loaded_lines();
    const std::vector<numbered_entry> entries = loaded_entries_by_line();
    const std::vector<std::string> present = distinct_keys(entries);
    std::fprintf(out, "%s: loads, %zu %s under %zu %s\n", name.c_str(), entries.size(),
                 plural(static_cast<long long>(entries.size()), "entry", "entries"), present.size(),
                 plural(static_cast<long long>(present.size()), "key", "keys"));
    write_line_breaks(out, name, path, file);

    std::vector<std::string> wanted = looked_up_keys();
    std::vector<std::string> missing;
    // -h without a topic shows every key that begins with the help page's two bytes, as
    // kavlor compares them; every other key is looked up whole.
    const auto found = [&present](const std::string& key) {
        if (key == key_help) {
            return std::any_of(present.begin(), present.end(),
                               [](const std::string& p) { return p.compare(0, 2, key_help) == 0; });
        }
        return contains(present, key);
    };
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(missing),
                 [&found](const std::string& key) { return !found(key); });
    if (missing.empty()) {
        std::fputs("missing keys: none\n", out);
    } else {
        write_list(out,
                   name + ": missing keys (" + std::to_string(missing.size()) + " of " +
                       std::to_string(wanted.size()) + ")",
                   join_key_runs(missing));
    }
    const std::size_t missing_count = missing.size();
    const key_context context = make_key_context(std::move(wanted), std::move(missing));

    line_findings findings;
    std::vector<std::string> topics;
    add_line_slips(findings, lines, context.wanted);
    add_unreached_keys(findings, topics, entries, context);
    add_score_line(findings, entries);
    add_wide_text_findings(findings, entries);
    add_unread_last_line(findings, file);
    release_string_table();

    if (!topics.empty()) {
        write_list(out, "help topics (only -h shows them)", join_key_runs(topics));
    }
    write_line_findings(out, name, std::move(findings));
    if (reference != nullptr) {
        write_reference_comparison(out, name, entries, *reference);
    }
    return missing_count == 0 ? check_passed : check_failed;
}
