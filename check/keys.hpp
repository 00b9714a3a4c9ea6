// What kavlor-check knows of keys: which kavlor looks up (from the program's own lists, so
// that the two never disagree), how the report shows keys and texts, and what a key that
// kavlor never looks up most likely is: a help topic, or a slip for a key it does look up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every key kavlor can look up, once each, in the order of the shipped string files: the
// fixed keys zz0, zz6, zz1, zz3-zz5, then spf and hp, then the rating keys by family (dr, al,
// dv, st, ld, re, tl, cd, id), each family in rising numbers. A key the program looks up that
// this order does not name yet comes last, in the program's order.
std::vector<std::string> looked_up_keys();

// Whether `key` is a rating key whose every entry is a line of the profile, so that the
// number of its entries shapes the profile: each rating key but spf, whose texts all make
// one line.
bool is_profile_line_key(std::string_view key);

// Whether the list `keys` holds `key`.
bool contains(const std::vector<std::string>& keys, std::string_view key);

// Returns `text` in double quotes for the report: escaped as escape_name shows names, with a
// " escaped as \" too. A text longer than shown_text_limit bytes shows its start alone,
// followed by its length: "Es war einmal"... (20971520 bytes).
constexpr std::size_t shown_text_limit = 48;
std::string quoted_text(std::string_view text);

// Returns `key` as it is when it is printable ASCII without spaces, commas, quotes or
// backslashes and no longer than shown_text_limit; otherwise quoted_text(key) (so an empty
// key shows as "").
std::string shown_key(std::string_view key);

// Returns `keys` in their order, shown with shown_key, where each run of keys that share
// their stem and end in consecutive decimal numbers (dr3, dr4, ... dr7) becomes one item
// "dr3-dr7".
std::vector<std::string> join_key_runs(const std::vector<std::string_view>& keys);

// The longest key of `wanted` that `key` begins with and continues with a byte that is no
// digit, as when the colon after the key is missing and its text runs on (dv8Devotion,
// zz0Title); empty when there is none. The help page's key is left out: keys that begin
// with it (hpx) are pages of -h alone.
std::string_view looked_up_start(std::string_view key, const std::vector<std::string>& wanted);

// What the verdicts on keys are made from: the keys kavlor looks up, those of them without
// an entry, and what the looked-up keys look like.
struct key_context {
    std::vector<std::string> wanted;
    std::vector<std::string> missing;
    // The stems of the looked-up keys that end in a number (dr, cd, zz), in lower case.
    std::vector<std::string> lowered_stems;
    // The first two bytes of each looked-up key but the help page, which -h compares.
    std::vector<std::string> heads;
};

// Returns the context of the looked-up keys `wanted`, of which `missing` have no entry.
key_context make_key_context(std::vector<std::string> wanted, std::vector<std::string> missing);

// What a key that kavlor never looks up most likely is.
enum class key_verdict_kind : std::uint8_t {
    help_topic,       // a topic that -h shows as such
    empty,            // the line begins with two colons
    blank_only,       // nothing but spaces and tabs
    blank_ends,       // a space or tab at an end, which belong to the key
    runs_into_text,   // a looked-up key and then its text: the colon after the key is missing
    near_missing,     // one slip away from keys the file lacks
    other_case,       // a looked-up key in another case
    out_of_family,    // a looked-up family's stem with a number outside its range
    topic_among_own,  // a topic whose two bytes -h shares with kavlor's own keys
};

struct key_verdict {
    key_verdict_kind kind = key_verdict_kind::help_topic;
    // blank_ends: the blank at the front and at the back, or 0 where there is none.
    char front_blank = 0;
    char back_blank = 0;
    // blank_ends: the looked-up key the key is without its blanks (empty for none);
    // runs_into_text: the looked-up key it begins with; topic_among_own: the two bytes.
    std::string_view meant;
    // near_missing: the nearest of the missing keys meant (at most shown_near_keys);
    // other_case: the looked-up keys it equals but for case; out_of_family: the looked-up
    // keys of its family.
    std::vector<std::string> keys;
    // near_missing: how many more missing keys are one slip away.
    std::size_t more = 0;
};

// How many of the missing keys a near miss names, the nearest first.
constexpr std::size_t shown_near_keys = 3;

// Returns the verdict on `key`, a key that kavlor never looks up, checked in this order: an
// empty key; blanks, where the key without them is looked up or runs into its text; a text
// run into a looked-up key; a near miss of missing keys (another case, or, for keys of three
// bytes or more, two neighbours swapped, one byte added, taken away or replaced, nearest in
// that order);
// another case of a looked-up key; a number out of its family's range; a topic that begins as
// kavlor's own keys do; else a help topic. Reads `key` in place, however long it is.
key_verdict judge_unreached_key(std::string_view key, const key_context& context);
