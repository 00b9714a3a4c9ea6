// Names (paths, options) as they may be shown on standard error. A name comes from the
// command line or the file system, so it may hold control bytes that would move the cursor,
// clear the screen or forge a line of their own on the user's terminal.
#pragma once

#include <string>
#include <string_view>

// Returns `name` with each byte below 0x20 and 0x7F written as an escape: \n, \t and \r as
// such, every other one as a backslash and three octal digits (ESC is \033). Every other
// byte, UTF-8 included, stays as it is.
std::string printable_name(std::string_view name);
