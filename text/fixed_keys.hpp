// The keys the program looks up by name, and how such a key is named and numbered. The string
// table is loaded with the list of them all (profile/rating_keys.hpp makes it: these first, in
// the order below, then the report's keys) and finds each one's entries once, at load; a lookup
// then names the key by its number in that list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A key the program looks up by name: at most seven bytes, the rest zeros. It holds no
// pointer, so a list of them needs no relocation when the program starts.
using key_name = std::array<char, 8>;

// The bytes of `name` before its first zero (all eight, were there none).
constexpr std::string_view key_text(const key_name& name) {
    std::size_t length = 0;
    while (length < name.size() && name[length] != '\0') {
        ++length;
    }
    return std::string_view(name.data(), length);
}

// A key by its place in the list the table was loaded with.
using key_number = std::uint16_t;

// The first numbers of that list.
enum fixed_key : key_number {
    key_title,           // zz0
    key_alt_mode_title,  // zz6: the title in the alternative mode
    key_question,        // zz1: roll again?
    key_fallback,        // zz3: in the place of any key without an entry
    key_open_failed,     // zz4: an -o file cannot be opened
    key_press_key,       // zz5: before a wait for one key
    fixed_key_count,
};

// The names of the fixed keys, by number.
inline constexpr std::array<key_name, fixed_key_count> fixed_key_names = {
    {{"zz0"}, {"zz6"}, {"zz1"}, {"zz3"}, {"zz4"}, {"zz5"}}};

// The topic of -h without one. Help topics are looked up by their first two bytes, not by
// number, but the file must have this page.
inline constexpr const char* key_help = "hp";
