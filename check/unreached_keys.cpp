/*
 * Explains a key by trying one cause after another and returning the text for the first that fits.
 * make_key_context gathers what the tests compare against, and unreached_key_finding only reads
 * it, so one context can serve many keys. The order of the tests matters: an empty key and one
 * with a blank at an end return early, so the later tests see neither.
 */
#include "check/unreached_keys.hpp"

#include <algorithm>

#include "check/looked_up_keys.hpp"
#include "check/shown_keys.hpp"
#include "text/fixed_keys.hpp"

namespace {

bool is_blank(char ch) {
    return ch == ' ' || ch == '\t';
}

const char* blank_name(char ch) {
    return ch == ' ' ? "a space" : "a tab";
}

// "a, b or c".
std::string alternatives(const std::vector<std::string>& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The first key gets no separator, even when it is also the last; of three keys the second
        // gets a comma and the third " or ".
        text += i == 0 ? "" : i + 1 == keys.size() ? " or " : ", ";
        text += shown_key(keys[i]);
    }
    return text;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

// What a space or tab at an end of `key` does, or an empty text when it has none.
std::string blank_ends(std::string_view key, const key_context& context) {
    std::string ends;
    // This must come first: front() and back() need a key that is not empty, and the trimming
    // below needs a character that is not blank.
    if (key.find_first_not_of(" \t") == std::string_view::npos) {
        return "key " + quoted_text(key) + " is nothing but white space";
    }
    if (is_blank(key.front())) {
        ends = std::string("begins with ") + blank_name(key.front());
    }
    if (is_blank(key.back())) {
        ends += std::string(ends.empty() ? "" : " and ") + "ends with " + blank_name(key.back());
    }
    if (ends.empty()) {
        return ends;
    }
    const std::size_t first = key.find_first_not_of(" \t");
    // For " ab " the first such character is at 1 and the last at 2, so the length is 2 - 1 + 1 =
    // 2.
    const std::string_view trimmed = key.substr(first, key.find_last_not_of(" \t") - first + 1);
    const bool both = is_blank(key.front()) && is_blank(key.back());
    const std::string fix =
        contains(context.wanted, trimmed)
            ? "kavlor looks up " + quoted_text(trimmed)
            : std::string("kavlor takes ") + (both ? "them" : "it") + " as part of the key";
    return "key " + quoted_text(key) + " " + ends + "; " + fix;
}

}  // namespace

key_context make_key_context(std::vector<std::string> wanted, std::vector<std::string> missing) {
    key_context context;
    // Must run before `wanted` is moved from below.
    context.likeness = likeness_of(wanted);
    for (const std::string& key : wanted) {
        // A key shorter than two bytes is its own head; each head is kept once.
        const std::string head = key.substr(0, 2);
        if (key != key_help && !contains(context.heads, head)) {
            context.heads.push_back(head);
        }
    }
    context.wanted = std::move(wanted);
    context.missing = std::move(missing);
    return context;
}

std::string unreached_key_finding(std::string_view key, const key_context& context) {
    const std::string shown = quoted_text(key);
    if (key.empty()) {
        return "empty key: the line begins with two colons, and neither kavlor nor -h "
               "reaches it";
    }
    if (std::string ends = blank_ends(key, context); !ends.empty()) {
        return ends;
    }
    if (const std::string_view start = looked_up_start(key, context.wanted); !start.empty()) {
        return "key " + shown + " runs into its text; is the colon after " + std::string(start) +
               " missing?";
    }
    // More than three candidates make no useful hint, so such a key goes on to the tests below.
    if (const auto near = near_keys(key, context.missing); !near.empty() && near.size() <= 3) {
        return "key " + shown + " is never looked up; did you mean " + alternatives(near) + "?";
    }
    if (const auto twins = other_case_of(key, context.wanted); !twins.empty()) {
        return "key " + shown +
               " is never looked up: keys are case sensitive, and kavlor looks up " +
               alternatives(twins);
    }
    if (looks_looked_up(key, context.likeness)) {
        return "key " + shown + " is never looked up: kavlor looks up " +
               joined(join_key_runs(family_of(key, context.wanted)));
    }
    const std::string head(key.substr(0, 2));
    // A one-byte key is passed over here, even if a one-byte looked-up key has left the same head
    // in the list.
    if (head.size() == 2 && contains(context.heads, head)) {
        return "help topic " + shown + " begins with " + head + " like kavlor's own keys, so -h" +
               head + " shows it only among them";
    }
    return {};
}
