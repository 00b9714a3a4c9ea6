#include "check/string_file_check.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>

#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"
#include "text/format_expansion.hpp"
#include "text/string_table.hpp"
#include "text/text_lines.hpp"

namespace {

constexpr const char* usage_line =
    "usage: kavlor-check [FILE]  (FILE: kavlor.str if none is given)";

// Lists wrap before this column, so the report reads well in an 80-column terminal.
constexpr std::size_t list_width = 76;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The file's bytes as they are. The reader overwrites every line break with NUL, so only
// here can a CR be told from an LF, and the bytes after the last break be seen at all.
struct raw_bytes {
    bool read = false;
    long long size = 0;
    long long line_breaks = 0;
    long long carriage_returns = 0;
    bool ends_with_break = false;
};

// Counts the bytes of the file at `path`; `read` stays false when it cannot be read.
raw_bytes scan_raw_bytes(const char* path) {
    raw_bytes bytes;
    std::unique_ptr<std::FILE, file_closer> file(std::fopen(path, "rb"));
    if (!file) {
        return bytes;
    }
    char block[4096];
    char last = '\0';
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            if (block[i] == '\r') {
                ++bytes.carriage_returns;
            }
            if (block[i] == '\r' || block[i] == '\n') {
                ++bytes.line_breaks;
            }
        }
        last = block[got - 1];
        bytes.size += static_cast<long long>(got);
    }
    bytes.read = std::ferror(file.get()) == 0;
    bytes.ends_with_break = last == '\r' || last == '\n';
    return bytes;
}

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

// A key split before its trailing decimal number; `numbered` is false when it has none, or
// one with a leading zero (dr07 is no neighbour of dr6) or too long to matter.
struct numbered_key {
    std::string_view stem;
    long long number = 0;
    bool numbered = false;
};

numbered_key split_number(std::string_view key) {
    std::size_t start = key.size();
    while (start > 0 && is_digit(key[start - 1])) {
        --start;
    }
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

// The line-break count against the limit, with the notes that explain a surprising count.
void write_line_breaks(std::FILE* out, long long count, const raw_bytes& bytes) {
    if (count <= max_line_breaks) {
        std::fprintf(out, "line breaks: %lld of %d\n", count, max_line_breaks);
    } else {
        std::fprintf(out, "line breaks: %lld, over the limit of %d\n", count, max_line_breaks);
    }
    if (bytes.carriage_returns > 0) {
        std::fprintf(out, "the file holds %lld CR %s: each CR LF pair counts as two line breaks\n",
                     bytes.carriage_returns, plural(bytes.carriage_returns, "byte", "bytes"));
    }
    if (bytes.read && bytes.size > 0 && !bytes.ends_with_break) {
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

}  // namespace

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
    const raw_bytes bytes = scan_raw_bytes(path);
    // The reader alone first: on a failure the loader would print its own message, and the
    // report says it in its own words.
    std::int32_t code = 0;
    {
        text_buffer_ptr probe;
        line_table_slots probe_lines{};
        code = read_text_lines(path, probe, probe_lines);
    }
    // Only a file changed since the probe can fail here, after the loader's message.
    if (code > 0 && load_string_table(path) == 0) {
        code = strings.line_count;
    }
    if (code <= 0) {
        std::fprintf(out, "%s: does not load: error code %d, %s\n", path, static_cast<int>(code),
                     describe_read_result(code));
        if (code == 0 || code == read_too_many_lines) {
            write_line_breaks(out, bytes.line_breaks, bytes);
        }
        release_string_table();
        return check_failed;
    }

    const std::vector<std::string> present = distinct_keys();
    std::fprintf(out, "%s: loads, %d %s under %zu %s\n", path,
                 static_cast<int>(strings.entry_count),
                 plural(strings.entry_count, "entry", "entries"), present.size(),
                 plural(static_cast<long long>(present.size()), "key", "keys"));
    write_line_breaks(out, strings.line_count, bytes);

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

    std::vector<std::string> unreached;
    std::copy_if(present.begin(), present.end(), std::back_inserter(unreached),
                 [&wanted](const std::string& key) { return !contains(wanted, key); });
    if (!unreached.empty()) {
        write_list(out, "keys only -h reaches (help topics, or typos?)", join_key_runs(unreached));
    }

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
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            help = true;
        } else if (arg.starts_with('-')) {
            std::fprintf(err, "kavlor-check: unknown option %s\n%s\n", argv[i], usage_line);
            return check_usage_error;
        } else if (++operands > 1) {
            std::fprintf(err, "kavlor-check: more than one file given\n%s\n", usage_line);
            return check_usage_error;
        } else {
            path = argv[i];
        }
    }
    int status = check_passed;
    if (help) {
        std::fprintf(out, "%s\n", usage_line);
    } else {
        status = check_string_file(path, out);
    }
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fputs("kavlor-check: cannot write output\n", err);
        status = check_failed;
    }
    return status;
}
