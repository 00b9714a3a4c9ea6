#include "tests/support/every_key_file.hpp"

#include <string_view>
#include <utility>

#include "check/keys.hpp"
#include "tests/support/source_tree.hpp"

namespace {

// What each fixed key's text says besides its key.
constexpr std::pair<std::string_view, std::string_view> fixed_roles[] = {
    {"zz0", "title"},       {"zz6", "short title"}, {"zz1", "question"}, {"zz3", "missing"},
    {"zz4", "cannot open"}, {"zz5", "press a key"}, {"hp", "help"},      {"spf", "%s"},
};

}  // namespace

std::string every_key_string_file() {
    std::string file;
    for (const std::string& key : looked_up_keys()) {
        std::string text = key;
        for (const auto& [fixed, role] : fixed_roles) {
            // A key without a role keeps just its name: dr7 becomes ":dr7:dr7", while zz3 becomes
            // ":zz3:zz3 missing".
            if (key == fixed) {
                text += " ";
                text += role;
            }
        }
        file += ":" + key + ":" + text + "\n";
    }
    return file;
}

std::string stored_every_key_file_path() {
    return source_path("tests/fixtures/every_key.str");
}
