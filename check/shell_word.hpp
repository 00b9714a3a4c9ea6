// Paths as words of a shell command that the report suggests, so that the command works when
// it is pasted as it stands.
#pragma once

#include <string>
#include <string_view>

// Returns `path` as one shell word: as it is when every byte is a letter, a digit or one of
// _./+-=:,@%, else in single quotes with each ' written as '\''. A path that begins with '-'
// gets "./" before it, so that no command takes it for an option. An empty path gives ''.
std::string shell_word(std::string_view path);
