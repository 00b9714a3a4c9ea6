// The keys the program looks up by name. Rating keys are composed from a prefix and a value
// instead (see profile/rating_keys.hpp).
#pragma once

inline constexpr const char* key_title = "zz0";
inline constexpr const char* key_alt_mode_title = "zz6";  // the title in the alternative mode
inline constexpr const char* key_question = "zz1";        // roll again?
inline constexpr const char* key_fallback = "zz3";     // in the place of any key without an entry
inline constexpr const char* key_open_failed = "zz4";  // an -o file cannot be opened
inline constexpr const char* key_press_key = "zz5";    // before a wait for one key
inline constexpr const char* key_help = "hp";          // the topic of -h without one

inline constexpr const char* fixed_keys[] = {key_title,    key_alt_mode_title, key_question,
                                             key_fallback, key_open_failed,    key_press_key,
                                             key_help};
