// Writing bytes to a standard stream, the one way the output channel and the format
// expansion do it.
#pragma once

#include <cstdio>
#include <string_view>

// The program has one thread, so the glibc forms that skip the stream's lock are safe where
// they exist. Only the documented calls are used: the stream decides when to flush, so the
// bytes are the same whether it is fully buffered (a file, a pipe), line-buffered (a
// terminal) or unbuffered.

// Writes one byte to `out`, as putc would.
inline void write_byte(std::FILE* out, int ch) {
#ifdef __GLIBC__
    putc_unlocked(ch, out);
#else
    std::putc(ch, out);
#endif
}

// Writes the bytes to `out`, as fwrite would.
inline void write_bytes(std::FILE* out, std::string_view bytes) {
#ifdef __GLIBC__
    fwrite_unlocked(bytes.data(), 1, bytes.size(), out);
#else
    std::fwrite(bytes.data(), 1, bytes.size(), out);
#endif
}
