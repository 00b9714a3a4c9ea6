// Writing bytes to a standard stream, the one way the output channel and the format
// expansion do it.
#pragma once

#include <cstdio>
#include <cstring>
#include <string_view>

// The program has one thread, so the glibc forms that skip the stream's lock are safe where
// they exist. Both are inline: the channel and the expansion call them for every text.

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
    if (bytes.empty()) {
        return;  // nothing to copy; a stream not yet written has no buffer to copy into
    }
#ifdef __GLIBC__
    // What putc_unlocked does for one byte, done for all of them: while the stream's buffer has
    // room, copy into it and move its write position. fwrite's chain of calls would cost more
    // than the copy of a line. A line-buffered or unbuffered stream never shows room here, so
    // its writes take fwrite, which flushes as it should.
    if (static_cast<std::size_t>(out->_IO_write_end - out->_IO_write_ptr) >= bytes.size()) {
        std::memcpy(out->_IO_write_ptr, bytes.data(), bytes.size());
        out->_IO_write_ptr += bytes.size();
        return;
    }
    fwrite_unlocked(bytes.data(), 1, bytes.size(), out);
#else
    std::fwrite(bytes.data(), 1, bytes.size(), out);
#endif
}
