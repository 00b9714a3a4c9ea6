// Test support: files of the source tree that tests read, the string files that ship among
// them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The path of `relative`, a path from the top of the source tree.
std::string source_path(std::string_view relative);

// The string files that ship, each a path in the source tree, in the order the build lists
// them: the English kavlor.str first, then its translations.
std::vector<std::string> shipped_string_file_paths();
