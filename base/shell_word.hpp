// Paths as words of a shell command that the report suggests, so that the command works when
// it is pasted as it stands.
#pragma once

#include <string>
#include <string_view>

// Returns `path` as one shell word: as it is when every byte is a letter, a digit or one of
// _./+-=:,@%, else in single quotes with each ' written as '\''. A path that holds a byte
// below 0x20 or 0x7F, which must not reach the terminal raw, comes in $'...' instead, with
// such bytes escaped as printable_name escapes them and ' and \ after a backslash (bash, zsh,
// ksh and a POSIX.1-2024 sh read it). A path that begins with '-' gets "./" before it, so
// that no command takes it for an option. An empty path gives ''.
std::string shell_word(std::string_view path);
