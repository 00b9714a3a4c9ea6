// Paths as words of a shell command that a message tells the user to run.
#pragma once

#include <string>
#include <string_view>

// Returns `path` as one shell word: as it is when it holds only letters, digits and
// _./+-=:,@% (and is not empty), else in single quotes, each ' written as '\''. A path that
// begins with '-' gets "./" in front, so that no command takes it for an option.
std::string shell_word(std::string_view path);
