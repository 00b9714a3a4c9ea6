#include "check/keys.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/printable_name.hpp"
#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"

namespace {

// Keys and numbered families in the order the shipped files list them. Stored here rather
// than read from a shipped file, which need not be at hand where the checker runs; a test
// holds each shipped file to it.
constexpr std::string_view shipped_order[] = {"zz0", "zz6", "zz1", "zz3", "zz4", "zz5",
                                              "spf", "hp",  "dr",  "al",  "dv",  "st",
                                              "ld",  "re",  "tl",  "cd",  "id"};

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool is_blank(char ch) {
    return ch == ' ' || ch == '\t';
}

char lowered(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

std::string lowered(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return lowered(ch); });
    return lower;
}

// Whether `a` and `b` are equal but for the case of their ASCII letters.
bool equal_but_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowered(x) == lowered(y);
           });
}

// Where the decimal digits at the end of `key` begin; the key's size when it ends in none.
std::size_t trailing_digits_start(std::string_view key) {
    std::size_t start = key.size();
    while (start > 0 && is_digit(key[start - 1])) {
        --start;
    }
    return start;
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

// Where a key stands in shipped_order: by itself, else by its family; past the end when
// neither is named.
std::size_t shipped_rank(std::string_view key) {
    const auto named = [](std::string_view name) {
        return static_cast<std::size_t>(
            std::find(std::begin(shipped_order), std::end(shipped_order), name) -
            std::begin(shipped_order));
    };
    const std::size_t by_key = named(key);
    const std::string_view stem = numbered_stem(key);
    return by_key < std::size(shipped_order) || stem.empty() ? by_key : named(stem);
}

// Whether `longer` is `shorter` with one byte added.
bool one_byte_more(std::string_view longer, std::string_view shorter) {
    if (longer.size() != shorter.size() + 1) {
        return false;
    }
    std::size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) {
        ++i;
    }
    return longer.substr(i + 1) == shorter.substr(i);
}

// How `a` differs from `b`, of the same size, by one slip of the fingers.
enum class finger_slip : std::uint8_t { none, swapped, replaced };

// Returns `swapped` where `a` and `b` differ in two neighbours swapped (rd2 for dr2),
// `replaced` where they differ in exactly one byte of the same place, else `none`.
finger_slip same_size_slip(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return finger_slip::none;
    }
    const auto differs = [&](std::size_t i) { return a[i] != b[i]; };
    std::size_t first = 0;
    while (first < a.size() && !differs(first)) {
        ++first;
    }
    if (first == a.size()) {
        return finger_slip::none;
    }
    const std::size_t next = first + 1;
    if (next < a.size() && differs(next) && a[first] == b[next] && a[next] == b[first]) {
        return a.substr(next + 1) == b.substr(next + 1) ? finger_slip::swapped : finger_slip::none;
    }
    return a.substr(next) == b.substr(next) ? finger_slip::replaced : finger_slip::none;
}

// How near `key` is to `candidate`, the nearest first: 1 for another case of its letters,
// 2 for two neighbours swapped (the same bytes), 3 for one byte added, taken away or
// replaced; 0 where it is no slip away. One byte is half of a key of two: he, op and hp are
// apart, so a candidate of two bytes is near only in another case.
int slip_distance(std::string_view key, std::string_view candidate) {
    if (candidate == key) {
        return 0;
    }
    if (equal_but_case(candidate, key)) {
        return 1;
    }
    if (candidate.size() < 3) {
        return 0;
    }
    const finger_slip slip = same_size_slip(key, candidate);
    if (slip == finger_slip::swapped) {
        return 2;
    }
    return slip == finger_slip::replaced || one_byte_more(key, candidate) ||
                   one_byte_more(candidate, key)
               ? 3
               : 0;
}

// The keys of `candidates` that `key` is one slip away from (St3, ts3, s3, st33, st4 for
// st3), the nearest first (see slip_distance), and in their order where equally near.
std::vector<std::string> near_keys(std::string_view key,
                                   const std::vector<std::string>& candidates) {
    std::vector<std::pair<int, const std::string*>> near;
    for (const std::string& c : candidates) {
        if (const int distance = slip_distance(key, c); distance > 0) {
            near.emplace_back(distance, &c);
        }
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> keys;
    for (const auto& [distance, c] : near) {
        keys.push_back(*c);
    }
    return keys;
}

}  // namespace

std::vector<std::string> looked_up_keys() {
    std::vector<std::string> keys;
    for (const key_name& name : known_keys) {
        keys.emplace_back(key_text(name));
    }
    keys.emplace_back(key_help);
    // The program's own order keeps each family in rising numbers, and a stable sort keeps it.
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return shipped_rank(a) < shipped_rank(b);
    });
    return keys;
}

bool is_profile_line_key(std::string_view key) {
    // The report's keys are the known keys after the score key.
    return std::any_of(known_keys.begin() + key_score + 1, known_keys.end(),
                       [key](const key_name& name) { return key_text(name) == key; });
}

bool contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string quoted_text(std::string_view text) {
    std::string_view start = text;
    if (text.size() > shown_text_limit) {
        // Cut before the character that would pass the limit, never inside one.
        std::size_t end = 0;
        for (;;) {
            const std::size_t length = std::max<std::size_t>(utf8_sequence_length(text, end), 1);
            if (end + length > shown_text_limit) {
                break;
            }
            end += length;
        }
        start = text.substr(0, end);
    }
    std::string shown = "\"";
    escape_name(start, [&shown](std::string_view piece) {
        for (char ch : piece) {
            shown += ch == '"' ? "\\\"" : std::string_view(&ch, 1);
        }
    });
    shown += '"';
    if (start.size() < text.size()) {
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return shown;
}

std::string shown_key(std::string_view key) {
    const bool plain = !key.empty() && key.size() <= shown_text_limit &&
                       std::all_of(key.begin(), key.end(), [](char ch) {
                           return ch > ' ' && ch < 0x7f && ch != ',' && ch != '"' && ch != '\\';
                       });
    return plain ? std::string(key) : quoted_text(key);
}

std::vector<std::string> join_key_runs(const std::vector<std::string_view>& keys) {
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

std::string_view looked_up_start(std::string_view key, const std::vector<std::string>& wanted) {
    std::string_view start;
    for (const std::string& w : wanted) {
        if (w != key_help && w.size() > start.size() && key.size() > w.size() &&
            key.starts_with(w) && !is_digit(key[w.size()])) {
            start = w;
        }
    }
    return start;
}

key_context make_key_context(std::vector<std::string> wanted, std::vector<std::string> missing) {
    key_context context;
    for (const std::string& key : wanted) {
        const std::string stem = lowered(numbered_stem(key));
        if (!stem.empty() && !contains(context.lowered_stems, stem)) {
            context.lowered_stems.push_back(stem);
        }
        const std::string head = key.substr(0, 2);
        if (key != key_help && !contains(context.heads, head)) {
            context.heads.push_back(head);
        }
    }
    context.wanted = std::move(wanted);
    context.missing = std::move(missing);
    return context;
}

key_verdict judge_unreached_key(std::string_view key, const key_context& context) {
    key_verdict verdict;
    if (key.empty()) {
        verdict.kind = key_verdict_kind::empty;
        return verdict;
    }
    const std::size_t first = key.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        verdict.kind = key_verdict_kind::blank_only;
        return verdict;
    }
    if (is_blank(key.front()) || is_blank(key.back())) {
        const std::string_view trimmed = key.substr(first, key.find_last_not_of(" \t") - first + 1);
        // The colon forgotten before a space, as French writes "Élan : texte".
        const std::string_view start = looked_up_start(trimmed, context.wanted);
        if (!contains(context.wanted, trimmed) && !is_blank(key.front()) && !start.empty()) {
            verdict.kind = key_verdict_kind::runs_into_text;
            verdict.meant = start;
            return verdict;
        }
        verdict.kind = key_verdict_kind::blank_ends;
        verdict.front_blank = is_blank(key.front()) ? key.front() : '\0';
        verdict.back_blank = is_blank(key.back()) ? key.back() : '\0';
        const auto meant = std::find(context.wanted.begin(), context.wanted.end(), trimmed);
        verdict.meant = meant != context.wanted.end() ? std::string_view(*meant) : "";
        return verdict;
    }
    if (const std::string_view start = looked_up_start(key, context.wanted); !start.empty()) {
        verdict.kind = key_verdict_kind::runs_into_text;
        verdict.meant = start;
        return verdict;
    }
    if (auto near = near_keys(key, context.missing); !near.empty()) {
        verdict.kind = key_verdict_kind::near_missing;
        verdict.more = near.size() - std::min(near.size(), shown_near_keys);
        near.resize(near.size() - verdict.more);
        verdict.keys = std::move(near);
        return verdict;
    }
    std::copy_if(context.wanted.begin(), context.wanted.end(), std::back_inserter(verdict.keys),
                 [key](const std::string& w) { return w != key && equal_but_case(w, key); });
    if (!verdict.keys.empty()) {
        verdict.kind = key_verdict_kind::other_case;
        return verdict;
    }
    // A looked-up stem with another number, in any case (dr16, DR16, cd71, zz7).
    const std::string_view stem = numbered_stem(key);
    const bool known_stem =
        !stem.empty() &&
        std::any_of(context.lowered_stems.begin(), context.lowered_stems.end(),
                    [stem](const std::string& s) { return equal_but_case(s, stem); });
    if (known_stem) {
        verdict.kind = key_verdict_kind::out_of_family;
        std::copy_if(
            context.wanted.begin(), context.wanted.end(), std::back_inserter(verdict.keys),
            [stem](const std::string& w) { return equal_but_case(numbered_stem(w), stem); });
        return verdict;
    }
    if (key.size() >= 2) {
        const auto head = std::find(context.heads.begin(), context.heads.end(), key.substr(0, 2));
        if (head != context.heads.end()) {
            verdict.kind = key_verdict_kind::topic_among_own;
            verdict.meant = *head;
            return verdict;
        }
    }
    return verdict;
}
