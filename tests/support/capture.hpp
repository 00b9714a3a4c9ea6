// Test support: run code against a string table made from a few lines, with everything
// the output channel writes caught in memory instead of the screen, and catch what the
// checker writes to a stream.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "text/fixed_keys.hpp"

#include "tests/support/temp_dir.hpp"

// A stream whose bytes stay in memory while it is alive: the one way the tests catch what
// code writes to a FILE* (the checker's report).
class memory_stream {
public:
    memory_stream();
    ~memory_stream();
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;

    std::FILE* get() const { return stream_; }
    // Everything written so far.
    std::string text();

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_ = nullptr;
};

// A file in memory that the output channel writes to by a descriptor of its own, which it
// closes; the test keeps another, and reads back through it what arrived, whenever it likes.
class memory_file {
public:
    memory_file();
    ~memory_file();
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;

    // A new descriptor of the file, for the channel (or anyone) to write to and close.
    int new_descriptor() const;
    // Everything written to the file so far.
    std::string text() const;

private:
    int fd_ = -1;
};

// Returns what `write` wrote to the memory stream it was given.
template <typename Write>
std::string written_by(Write write) {
    memory_stream out;
    write(out.get());
    return out.text();
}

// While alive, the output channel writes to memory only (a memory file as its output file,
// the screen off) and the settings, the current profile, the string table and the missing
// keys start from their defaults.
class captured_output {
public:
    captured_output();
    ~captured_output();

    // Everything written so far, handed over by the channel.
    std::string text();

private:
    memory_file file_;
};

// Loads `contents` as the process-wide string table, with the program's known keys or with
// `known`; returns the loader's result, and prints nothing.
int load_strings(std::string_view contents);
int load_strings(std::string_view contents, std::span<const key_name> known);

// Puts settings, the output channel, the current profile, the string table and the missing
// keys back to how a run starts.
void reset_program_state();

// Feeds standard input from `contents` (through a file, as a shell redirect would).
void feed_stdin(std::string_view contents);

// `text` with every `from` replaced by `to`, for output that names a temporary folder. Built
// anew rather than with std::string::replace, on which GCC 12 at -O2 warns falsely
// (-Wrestrict).
std::string replaced(std::string_view text, std::string_view from, std::string_view to);
