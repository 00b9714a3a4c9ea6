#include "check/string_file_check.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "base/build_info.hpp"
#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"
#include "text/format_expansion.hpp"
#include "text/string_table.hpp"
#include "text/text_lines.hpp"

namespace {

constexpr const char* usage =
    "usage: kavlor-check [--] [FILE]  (FILE: kavlor.str if none is given)\n"
    "       kavlor-check -h | --help | --version";

// Lists wrap before this column, so the report reads well in an 80-column terminal; texts
// wider than this are noted.
constexpr std::size_t list_width = 76;

std::span<const string_entry> loaded_entries() {
    return {strings.entries.data(), static_cast<std::size_t>(strings.entry_count)};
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

std::string quoted(std::string_view text) {
    std::string shown = "\"";
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            shown += '\\';
            shown += ch;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
            shown += escape;
        } else {
            shown += ch;
        }
    }
    return shown + '"';
}

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Where the decimal digits at the end of a key begin; the key's size when it ends in none.
std::size_t trailing_digits_start(std::string_view key) {
    std::size_t start = key.size();
    while (start > 0 && is_digit(key[start - 1])) {
        --start;
    }
    return start;
}

// A key split before its trailing decimal number; `numbered` is false when it has none, or
// one with a leading zero (dr07 is no neighbour of dr6) or too long to matter.
struct numbered_key {
    std::string_view stem;
    long long number = 0;
    bool numbered = false;
};

numbered_key split_number(std::string_view key) {
    const std::size_t start = trailing_digits_start(key);
    const std::string_view digits = key.substr(start);
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) {
        return {key, 0, false};
    }
    long long number = 0;
    for (char ch : digits) {
        number = number * 10 + (ch - '0');
    }
    return {key.substr(0, start), number, true};
}

// Writes "label: a, b, c" (with `separator` after each item but the last) and a line end,
// wrapping before list_width with the following lines indented by two spaces.
void write_list(std::FILE* out, std::string_view label, const std::vector<std::string>& items,
                char separator = ',') {
    std::string line(label);
    line += ':';
    bool line_has_item = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string piece = " " + items[i];
        if (i + 1 < items.size()) {
            piece += separator;
        }
        if (line_has_item && line.size() + piece.size() > list_width) {
            std::fprintf(out, "%s\n", line.c_str());
            line.assign(1, ' ');
        }
        line += piece;
        line_has_item = true;
    }
    std::fprintf(out, "%s\n", line.c_str());
}

const char* plural(long long n, const char* one, const char* many) {
    return n == 1 ? one : many;
}

// `path` as a shell word: as it is when it is plain, else in single quotes; a leading '-'
// gets "./" so that no command takes it for an option.
std::string shell_word(std::string_view path) {
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               std::strchr("_./+-=:,@%", ch) != nullptr;
    });
    const std::string word = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
    if (plain) {
        return word;
    }
    std::string quoted_word = "'";
    for (char ch : word) {
        quoted_word += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted_word + "'";
}

// The line-break count against the limit, with the notes that explain a surprising count.
void write_line_breaks(std::FILE* out, const char* path, const file_facts& file) {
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

// A note on an spf text that does not show the score exactly once and as written; nothing
// for a text that does.
void write_score_format_notes(std::FILE* out, const char* text) {
    const format_census census = count_conversions(text);
    if (census.conversions == 1 && census.stray_percents == 0) {
        return;
    }
    std::vector<std::string> problems;
    if (census.conversions == 0) {
        problems.emplace_back("no %s, so the score is not shown");
    } else if (census.conversions > 1) {
        const std::string n = std::to_string(census.conversions);
        problems.push_back(n + " %s conversions, so the score is shown " + n + " times");
    }
    if (census.stray_percents == 1) {
        problems.emplace_back("one % begins neither %s nor %% and is printed as it stands");
    } else if (census.stray_percents > 1) {
        problems.push_back(std::to_string(census.stray_percents) +
                           " % begin neither %s nor %% and are printed as they stand");
    }
    write_list(out, std::string(score_key) + " " + quoted(text), problems, ';');
}

char lower_ascii(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

std::string lowered(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), lower_ascii);
    return lower;
}

// The key without its trailing decimal digits and a minus sign before them ("dr" of dr16,
// "id" of id-1); empty when the key ends in no digit.
std::string_view numbered_stem(std::string_view key) {
    std::size_t start = trailing_digits_start(key);
    if (start == key.size()) {
        return {};
    }
    if (start > 0 && key[start - 1] == '-') {
        --start;
    }
    return key.substr(0, start);
}

// What the keys kavlor looks up look like, in lower case: the keys themselves, and the stems
// of those that end in a number (dr, cd, zz, ...).
struct key_likeness {
    std::vector<std::string> keys;
    std::vector<std::string> stems;
};

key_likeness likeness_of(const std::vector<std::string>& wanted) {
    key_likeness likeness;
    for (const std::string& key : wanted) {
        likeness.keys.push_back(lowered(key));
        const std::string stem = lowered(numbered_stem(key));
        if (!stem.empty() && !contains(likeness.stems, stem)) {
            likeness.stems.push_back(stem);
        }
    }
    return likeness;
}

// Whether a key that kavlor never looks up looks like one it does: another case of a looked-up
// key (Dr5, SPF), or a looked-up stem with a number that is out of range (dr16, cd71, zz7).
bool looks_looked_up(std::string_view key, const key_likeness& likeness) {
    const std::string stem = lowered(numbered_stem(key));
    return contains(likeness.keys, lowered(key)) ||
           (!stem.empty() && contains(likeness.stems, stem));
}

// A note for every text wider than a terminal line, with the line it stands on, counted as
// the program counts lines (each CR and each LF ends one).
void write_wide_text_notes(std::FILE* out) {
    std::int32_t line = 0;
    for (const string_entry& e : loaded_entries()) {
        // Entries come in file order, each at the second byte of its line.
        while (line < strings.line_count &&
               strings.line_table[static_cast<std::size_t>(line)] + 1 != e.key) {
            ++line;
        }
        const std::size_t width = utf8_width(e.text);
        if (width > list_width) {
            std::fprintf(out, "note: line %d: the text of %s is %zu columns wide, more than %zu\n",
                         static_cast<int>(line + 1), shown_key(e.key).c_str(), width, list_width);
        }
    }
}

}  // namespace

std::size_t utf8_width(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

std::string shown_key(std::string_view key) {
    const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char ch) {
        return ch > ' ' && ch < 0x7f && ch != ',' && ch != '"' && ch != '\\';
    });
    return plain ? std::string(key) : quoted(key);
}

std::vector<std::string> join_key_runs(const std::vector<std::string>& keys) {
    std::vector<std::string> items;
    std::size_t first = 0;
    while (first < keys.size()) {
        const numbered_key start = split_number(keys[first]);
        std::size_t last = first;
        while (start.numbered && last + 1 < keys.size()) {
            const numbered_key next = split_number(keys[last + 1]);
            const auto step = static_cast<long long>(last + 1 - first);
            if (!next.numbered || next.stem != start.stem || next.number != start.number + step) {
                break;
            }
            ++last;
        }
        std::string item = shown_key(keys[first]);
        if (last > first) {
            item += '-' + shown_key(keys[last]);
        }
        items.push_back(std::move(item));
        first = last + 1;
    }
    return items;
}

std::vector<std::string> looked_up_keys() {
    std::vector<std::string> keys(std::begin(fixed_keys), std::end(fixed_keys));
    for_each_rating_key(
        [](const char* key, void* context) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(key);
        },
        &keys);
    return keys;
}

int check_string_file(const char* path, std::FILE* out) {
    // Once, through the program's own reader and loader, which print nothing of their own.
    const bool loaded = fill_string_table(path);
    const file_facts& file = strings.file;
    if (!loaded) {
        reason_words words;
        std::fprintf(out, "%s: does not load (error code %d): %s\n", path,
                     static_cast<int>(file.code), describe_read_failure(file, words));
        if (file.kind == file_kind::regular &&
            (file.code == 0 || file.code == read_too_many_lines)) {
            write_line_breaks(out, path, file);
        }
        release_string_table();
        return check_failed;
    }

    const std::vector<std::string> present = distinct_keys();
    std::fprintf(out, "%s: loads, %d %s under %zu %s\n", path,
                 static_cast<int>(strings.entry_count),
                 plural(strings.entry_count, "entry", "entries"), present.size(),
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

    write_wide_text_notes(out);
    for (const string_entry& e : loaded_entries()) {
        if (score_key == e.key) {
            write_score_format_notes(out, e.text);
        }
    }
    release_string_table();
    return missing.empty() ? check_passed : check_failed;
}

int run_check_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
    const char* path = string_file_name;
    int operands = 0;
    bool help = false;
    bool version = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && (arg == "-h" || arg == "--help")) {
            help = true;
        } else if (!options_ended && arg == "--version") {
            version = true;
        } else if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg.starts_with('-')) {
            std::fprintf(err, "kavlor-check: unknown option %s\n%s\n", argv[i], usage);
            return check_usage_error;
        } else if (++operands > 1) {
            std::fprintf(err, "kavlor-check: more than one file given\n%s\n", usage);
            return check_usage_error;
        } else {
            path = argv[i];
        }
    }
    int status = check_passed;
    if (help) {
        std::fprintf(out, "%s\n", usage);
    } else if (version) {
        std::fprintf(out, "kavlor-check %s\n", kavlor_version);
    } else {
        status = check_string_file(path, out);
    }
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fputs("kavlor-check: cannot write output\n", err);
        status = check_failed;
    }
    return status;
}
