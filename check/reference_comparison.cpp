#include "check/reference_comparison.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/printable_name.hpp"
#include "check/keys.hpp"
#include "profile/rating_keys.hpp"
#include "text/string_table.hpp"

namespace {

// Each key of `entries` once, in the order it first stands, with its entries. Keys may be
// megabytes long: each is hashed once, and compared whole only with an equal one.
struct keyed_entries {
    std::vector<std::string_view> order;
    std::unordered_map<std::string_view, std::vector<const numbered_entry*>> by_key;
};

keyed_entries keyed(const std::vector<numbered_entry>& entries) {
    keyed_entries keyed;
    for (const numbered_entry& e : entries) {
        // operator[] makes an empty list for a key not seen before, so an empty list marks the
        // key's first entry.
        auto& list = keyed.by_key[e.key];
        if (list.empty()) {
            keyed.order.push_back(e.key);
        }
        list.push_back(&e);
    }
    return keyed;
}

}  // namespace

bool take_reference(const char* path, reference_file& reference, read_outcome& outcome) {
    const bool loaded = load_string_table(path, known_keys) != 0;
    outcome = loaded_table.file;
    reference.name = printable_name(path);
    reference.entries.clear();
    reference.bytes.reset();
    if (loaded) {
        reference.entries = entries_of(loaded_lines());
        // The entries are views into the table's buffer: kept, not copied, it costs the
        // checker no memory beyond the file's own.
        reference.bytes = std::move(loaded_table.text_buffer);
    }
    release_string_table();
    return loaded;
}

translation_status compare_with_reference(const std::vector<numbered_entry>& entries,
                                          const reference_file& reference) {
    const keyed_entries mine = keyed(entries);
    const keyed_entries theirs = keyed(reference.entries);
    translation_status status;
    status.reference_keys = theirs.order.size();
    std::copy_if(theirs.order.begin(), theirs.order.end(), std::back_inserter(status.lacking),
                 [&](std::string_view key) { return !mine.by_key.contains(key); });
    std::copy_if(mine.order.begin(), mine.order.end(), std::back_inserter(status.extra),
                 [&](std::string_view key) { return !theirs.by_key.contains(key); });
    for (const std::string_view key : mine.order) {
        const auto found = theirs.by_key.find(key);
        if (found == theirs.by_key.end()) {
            continue;
        }
        const auto& here = mine.by_key.at(key);
        const auto& there = found->second;
        if (here.size() != there.size() && is_profile_line_key(key)) {
            status.count_changes.push_back({here.front()->line, key, here.size(), there.size()});
        }
        // The reference's texts of the key, each with its first line; hashed, as a key may
        // have hundreds of entries of megabytes each.
        std::unordered_map<std::string_view, std::int64_t> lines_of_text;
        for (const numbered_entry* r : there) {
            lines_of_text.emplace(r->text, r->line);
        }
        bool untranslated = false;
        for (const numbered_entry* e : here) {
            const auto same = lines_of_text.find(e->text);
            if (!e->text.empty() && same != lines_of_text.end()) {
                status.untranslated.push_back({e->line, key, same->second});
                untranslated = true;
            }
        }
        status.untranslated_keys += untranslated ? 1 : 0;
    }
    return status;
}
