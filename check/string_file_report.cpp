#include "check/string_file_report.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/printable_name.hpp"
#include "base/shell_word.hpp"
#include "check/key_typos.hpp"
#include "check/looked_up_keys.hpp"
#include "check/report_lines.hpp"
#include "check/score_format_note.hpp"
#include "check/shown_keys.hpp"
#include "check/wide_text_notes.hpp"
#include "profile/rating_keys.hpp"
#include "text/string_table.hpp"
#include "text/text_lines.hpp"

namespace {

std::span<const string_entry> loaded_entries() {
    return {loaded_table.entries.data(), static_cast<std::size_t>(loaded_table.entry_count)};
}

bool has_entry(std::string_view key) {
    const auto entries = loaded_entries();
    return std::any_of(entries.begin(), entries.end(),
                       [key](const string_entry& e) { return key == e.key; });
}

bool contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The keys of the loaded table in file order, each once.
std::vector<std::string> distinct_keys() {
    std::vector<std::string> keys;
    for (const string_entry& e : loaded_entries()) {
        if (!contains(keys, e.key)) {
            keys.emplace_back(e.key);
        }
    }
    return keys;
}

// The line-break count against the limit, with the notes that explain a surprising count.
void write_line_breaks(std::FILE* out, const char* path, const read_outcome& file) {
    if (file.line_breaks <= max_line_breaks) {
        std::fprintf(out, "line breaks: %lld of %d\n", static_cast<long long>(file.line_breaks),
                     max_line_breaks);
    } else {
        std::fprintf(out, "line breaks: %lld, over the limit of %d\n",
                     static_cast<long long>(file.line_breaks), max_line_breaks);
    }
    if (file.carriage_returns > 0) {
        std::fprintf(out, "the file holds %lld CR %s: each CR LF pair counts as two line breaks\n",
                     static_cast<long long>(file.carriage_returns),
                     plural(file.carriage_returns, "byte", "bytes"));
    }
    if (file.crlf_pairs > 0) {
        std::fprintf(out, "to use LF alone: sed -i 's/\\r$//' %s\n", shell_word(path).c_str());
    }
    if (file.trailing_bytes > 0) {
        std::fputs("the last line has no line break, so it is not read\n", out);
    }
}

// The keys of the loaded table that kavlor never looks up, as help topics and likely typos.
void write_unreached_keys(std::FILE* out, const std::vector<std::string>& present,
                          const std::vector<std::string>& wanted) {
    std::vector<std::string> topics;
    std::vector<std::string> typos;
    const key_likeness likeness = likeness_of(wanted);
    for (const std::string& key : present) {
        if (!contains(wanted, key)) {
            (looks_looked_up(key, likeness) ? typos : topics).push_back(key);
        }
    }
    if (!topics.empty()) {
        write_list(out, "help topics (only -h shows them)", join_key_runs(topics));
    }
    if (!typos.empty()) {
        write_list(out, "likely typos (kavlor never looks them up)", join_key_runs(typos));
    }
}

}  // namespace

int check_string_file(const char* path, std::FILE* out) {
    // Once, through the program's own reader and loader, which print nothing of their own.
    const bool loaded = load_string_table(path) != 0;
    const read_outcome& file = loaded_table.file;
    if (!loaded) {
        reason_words words;
        std::fprintf(out, "%s: does not load (error code %d): %s\n", printable_name(path).c_str(),
                     static_cast<int>(file.code), describe_read_failure(file, words));
        // Line breaks counted in a file that grew past its size say nothing of the file.
        if (file.kind == file_kind::regular && !file.grew &&
            (file.code == 0 || file.code == read_too_many_lines)) {
            write_line_breaks(out, path, file);
        }
        release_string_table();
        return check_failed;
    }

    const std::vector<std::string> present = distinct_keys();
    std::fprintf(out, "%s: loads, %d %s under %zu %s\n", printable_name(path).c_str(),
                 static_cast<int>(loaded_table.entry_count),
                 plural(loaded_table.entry_count, "entry", "entries"), present.size(),
                 plural(static_cast<long long>(present.size()), "key", "keys"));
    write_line_breaks(out, path, file);

    const std::vector<std::string> wanted = looked_up_keys();
    std::vector<std::string> missing;
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(missing),
                 [](const std::string& key) { return !has_entry(key); });
    if (missing.empty()) {
        std::fputs("missing keys: none\n", out);
    } else {
        write_list(out,
                   "missing keys (" + std::to_string(missing.size()) + " of " +
                       std::to_string(wanted.size()) + ")",
                   join_key_runs(missing));
    }
    write_unreached_keys(out, present, wanted);

    write_wide_text_notes(out);
    for (const string_entry& e : loaded_entries()) {
        if (score_key == e.key) {
            write_score_format_note(out, e.text);
        }
    }
    release_string_table();
    return missing.empty() ? check_passed : check_failed;
}
