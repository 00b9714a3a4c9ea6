// What the report says of a key that kavlor never looks up: a help topic that only -h shows,
// or a slip in a key that was meant to be looked up, with the likely fix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/key_typos.hpp"

// What the verdicts are made from: the keys kavlor looks up, those of them without an entry,
// and the first two bytes of each but the help page's, which -h compares.
struct key_context {
    std::vector<std::string> wanted;
    std::vector<std::string> missing;
    key_likeness likeness;
    std::vector<std::string> heads;
};

// Returns the context of the looked-up keys `wanted`, of which `missing` have no entry.
key_context make_key_context(std::vector<std::string> wanted, std::vector<std::string> missing);

// Returns the finding for each entry under `key`, a key that kavlor never looks up: an empty
// key, a space or tab at either end, a text run into a looked-up key for a missing colon, a
// near miss of a missing key ("did you mean st3?"), another case of a looked-up key or a
// number out of its family's range, or a help topic that begins as kavlor's own keys do.
// Returns an empty text for a help topic that -h reaches as such.
std::string unreached_key_finding(std::string_view key, const key_context& context);
