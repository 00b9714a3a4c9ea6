// Writing bytes to a file descriptor in full, as cat and tee do: one buffer, a loop over
// write(2), so that a failure is known at the call that met it.
#pragma once

#include <string_view>

// Writes all of `bytes` to `fd`, retrying a write that was cut short or interrupted by a
// signal. Returns 0 when every byte was written, or else the errno of the write that failed;
// EIO where it set none, or where it wrote nothing without failing.
int write_fully(int fd, std::string_view bytes);
