#include "check/reference_comparison.hpp"

#include <algorithm>
#include <map>

#include "base/printable_name.hpp"
#include "check/line_findings.hpp"
#include "check/report_lines.hpp"
#include "check/shown_keys.hpp"
#include "profile/rating_keys.hpp"
#include "text/string_table.hpp"

namespace {

// Each key of `entries` once, in the order it first stands, with its entries.
struct keyed_entries {
    std::vector<std::string> order;
    std::map<std::string, std::vector<const numbered_entry*>> by_key;
};

keyed_entries keyed(const std::vector<numbered_entry>& entries) {
    keyed_entries keyed;
    for (const numbered_entry& e : entries) {
        auto& list = keyed.by_key[e.key];
        if (list.empty()) {
            keyed.order.push_back(e.key);
        }
        list.push_back(&e);
    }
    return keyed;
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + plural(static_cast<long long>(n), one, many);
}

}  // namespace

bool take_reference(const char* path, reference_file& reference, read_outcome& outcome) {
    const bool loaded = load_string_table(path, known_keys) != 0;
    outcome = loaded_table.file;
    reference.name = printable_name(path);
    reference.entries = loaded ? loaded_entries_by_line() : std::vector<numbered_entry>{};
    release_string_table();
    return loaded;
}

void write_reference_comparison(std::FILE* out, std::string_view name,
                                const std::vector<numbered_entry>& entries,
                                const reference_file& reference) {
    const keyed_entries mine = keyed(entries);
    const keyed_entries theirs = keyed(reference.entries);
    const std::string file(name);
    std::vector<std::string> lacking;
    std::copy_if(theirs.order.begin(), theirs.order.end(), std::back_inserter(lacking),
                 [&](const std::string& key) { return !mine.by_key.contains(key); });
    std::vector<std::string> extra;
    std::copy_if(mine.order.begin(), mine.order.end(), std::back_inserter(extra),
                 [&](const std::string& key) { return !theirs.by_key.contains(key); });
    if (!lacking.empty()) {
        write_list(
            out,
            file + ": lacks " + counted(lacking.size(), "key", "keys") + " of " + reference.name,
            join_key_runs(lacking));
    }
    if (!extra.empty()) {
        write_list(out,
                   file + ": has " + counted(extra.size(), "key", "keys") + " that " +
                       reference.name + " lacks",
                   join_key_runs(extra));
    }

    line_findings findings;
    std::size_t still = 0;
    for (const std::string& key : mine.order) {
        const auto found = theirs.by_key.find(key);
        if (found == theirs.by_key.end()) {
            continue;
        }
        const auto& here = mine.by_key.at(key);
        const auto& there = found->second;
        if (here.size() != there.size()) {
            findings.push_back({here.front()->line, 0,
                                shown_key(key) + " has " +
                                    counted(here.size(), "entry", "entries") + " here and " +
                                    std::to_string(there.size()) + " in " + reference.name});
        }
        bool untranslated = false;
        for (const numbered_entry* e : here) {
            const auto same =
                std::find_if(there.begin(), there.end(),
                             [e](const numbered_entry* r) { return r->text == e->text; });
            if (!e->text.empty() && same != there.end()) {
                findings.push_back({e->line, 0,
                                    "the text of " + shown_key(key) + " is still as on line " +
                                        std::to_string((*same)->line) + " of " + reference.name});
                untranslated = true;
            }
        }
        still += untranslated ? 1 : 0;
    }
    write_line_findings(out, name, std::move(findings));

    const std::size_t total = theirs.order.size();
    std::fprintf(out, "%s: %zu of %s translated, %zu still as in %s, %zu missing\n", file.c_str(),
                 total - still - lacking.size(), counted(total, "key", "keys").c_str(), still,
                 reference.name.c_str(), lacking.size());
}
