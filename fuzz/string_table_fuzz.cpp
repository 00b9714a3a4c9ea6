// Arbitrary bytes as a string file: the reader, the loader, every kind of lookup and the
// format expansion must neither crash nor touch memory outside the buffer, whatever a user
// typed into kavlor.str.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_settings.hpp"
#include "profile/rating_keys.hpp"
#include "text/fixed_keys.hpp"
#include "text/format_expansion.hpp"
#include "text/output_channel.hpp"
#include "text/string_table.hpp"

namespace {

// The score argument is always short: a digit, a point and a digit.
constexpr const char* score_argument = "3.7";

// Keys made from the input that the table is loaded with, at most, beside the program's own.
constexpr std::size_t input_keys = 48;

// A %s width pads with that many spaces, as printf does, so a few bytes can ask for
// gigabytes. Inputs whose widths add up to more than this skip the format work; widths
// beyond the range of an int are written as text and cost nothing.
constexpr long long padding_budget = 1 << 20;

struct fuzz_process {
    std::string folder;
    std::string string_file;
};

fuzz_process process;

void remove_folder() {
    if (!process.string_file.empty()) {
        unlink(process.string_file.c_str());
    }
    if (!process.folder.empty()) {
        rmdir(process.folder.c_str());
    }
}

bool write_string_file(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(process.string_file.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// What the loader must have made of the bytes: one entry per line that ends in a line
// break, begins with a colon and holds a second colon before its first NUL.
struct expected_entry {
    std::string key;
    std::string text;
};

// Returns false when the file holds more line breaks than the table admits.
bool expected_entries(std::string_view file, std::vector<expected_entry>& entries) {
    int breaks = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != '\r' && file[i] != '\n') {
            continue;
        }
        if (++breaks > max_line_breaks) {
            return false;
        }
        std::string_view line = file.substr(start, i - start);
        line = line.substr(0, line.find('\0'));  // a NUL ends a text as surely as a line break
        start = i + 1;
        if (line.empty() || line[0] != ':') {
            continue;
        }
        const std::size_t colon = line.find(':', 1);
        if (colon == std::string_view::npos) {
            continue;
        }
        entries.push_back(
            {std::string(line.substr(1, colon - 1)), std::string(line.substr(colon + 1))});
    }
    return true;
}

// The loader's table must agree with the bytes, entry for entry, and point into its buffer.
void check_table(std::string_view file, int loaded) {
    std::vector<expected_entry> expected;
    const bool within_limit = expected_entries(file, expected);
    const bool has_break = file.find_first_of("\r\n") != std::string_view::npos;
    if (loaded != (within_limit && has_break ? 1 : 0)) {
        __builtin_trap();
    }
    if (loaded == 0) {
        if (loaded_table.entry_count != 0) {
            __builtin_trap();
        }
        return;
    }
    if (loaded_table.entry_count != static_cast<std::int32_t>(expected.size()) ||
        loaded_table.entry_count > loaded_table.file.code ||
        loaded_table.file.code > max_line_breaks) {
        __builtin_trap();
    }
    const char* begin = loaded_table.text_buffer.get();
    const char* end = begin + file.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const string_entry& entry = loaded_table.entries[i];
        if (entry.key < begin || entry.key >= end || entry.text < begin || entry.text >= end ||
            entry.key != expected[i].key || entry.text != expected[i].text) {
            __builtin_trap();
        }
    }
}

// The padding that every '%', an optional '-' and digits in the input could ask for, at
// most (a doubled percent sign is counted as if it began a conversion).
long long requested_padding(std::string_view file) {
    long long total = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != '%') {
            continue;
        }
        std::size_t p = i + 1;
        if (p < file.size() && file[p] == '-') {
            ++p;
        }
        long long width = 0;
        for (; p < file.size() && file[p] >= '0' && file[p] <= '9'; ++p) {
            width = width * 10 + (file[p] - '0');
            if (width > INT_MAX) {
                width = 0;  // no conversion: the bytes are written as they stand
                break;
            }
        }
        total += width;
        if (total > padding_budget) {
            return total;
        }
    }
    return total;
}

bool expand_formats = true;

// The name of a key of at most seven bytes.
key_name name_of(std::string_view key) {
    key_name name{};
    key.copy(name.data(), name.size() - 1);
    return name;
}

// The keys to load the table with: the program's own, then keys of up to seven bytes made
// from the input (entry keys, each less its last byte, and the pieces between its NUL, CR,
// LF and colon bytes, which are what a near miss is made of), each once.
std::vector<key_name> keys_for(std::string_view file, const std::vector<expected_entry>& entries) {
    std::vector<key_name> keys(known_keys.begin(), known_keys.end());
    const auto add = [&keys](std::string_view key) {
        if (key.size() < sizeof(key_name) && keys.size() < known_keys.size() + input_keys &&
            key.find('\0') == std::string_view::npos &&
            std::find(keys.begin(), keys.end(), name_of(key)) == keys.end()) {
            keys.push_back(name_of(key));
        }
    };
    for (const expected_entry& entry : entries) {
        add(entry.key);
        if (!entry.key.empty()) {
            add(std::string_view(entry.key).substr(0, entry.key.size() - 1));
        }
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= file.size(); ++i) {
        if (i == file.size() || file[i] == ':' || file[i] == '\r' || file[i] == '\n' ||
            file[i] == '\0') {
            add(file.substr(start, i - start));
            start = i + 1;
        }
    }
    add("");
    return keys;
}

// Each known key's texts must be those of the entries with exactly that key, in file order:
// what the bytes say, not what the loader found.
void check_known_texts(const std::vector<key_name>& keys,
                       const std::vector<expected_entry>& entries, int loaded) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
        std::vector<std::string_view> expected;
        for (const expected_entry& entry : entries) {
            if (loaded == 1 && k < known_key_slots && entry.key == key_text(keys[k])) {
                expected.push_back(entry.text);
            }
        }
        const std::span<const std::string_view> texts = texts_of(static_cast<key_number>(k));
        if (!std::equal(texts.begin(), texts.end(), expected.begin(), expected.end())) {
            __builtin_trap();
        }
    }
}

// Every kind of lookup of known key `key`, and the one- and two-character help topics made
// from its name.
void look_up_everything(key_number key, std::string_view name) {
    show_string(key);
    if (expand_formats) {
        show_string_format(key, score_argument);
    }
    if (name.size() >= 1) {
        const char one[] = {name[0], '\0'};
        show_help(one);
    }
    if (name.size() >= 2) {
        const char two[] = {name[0], name[1], '\0'};
        show_help(two);
    }
}

void expand_every_text() {
    for (std::int32_t i = 0; i < loaded_table.entry_count; ++i) {
        out_format(loaded_table.entries[static_cast<std::size_t>(i)].text, score_argument);
    }
}

// Makes /dev/null the output channel's file, replacing (and closing) the one it had.
void attach_null_file() {
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        std::abort();
    }
    attach_output_file(fd, "null");
}

// What show_string writes for a known key, put together plainly from the bytes: each of its
// texts as a line, or the fallback's.
std::string expected_lines(std::string_view key, const std::vector<expected_entry>& entries,
                           int loaded) {
    std::string lines;
    for (const std::string_view wanted : {key, std::string_view("zz3")}) {
        for (const expected_entry& entry : entries) {
            if (loaded == 1 && entry.key == wanted) {
                lines += entry.text + "\n";
            }
        }
        if (!lines.empty()) {
            return lines;
        }
    }
    return "Error: String not Found\n";
}

// The fixed keys' lookups, written through the channel into a memory file after `filler`
// bytes that leave its buffer anywhere, must come out exactly as put together plainly: a copy
// that overran the buffer shows under the sanitizers, one that lost, doubled or moved bytes
// here.
void write_into_memory(const std::vector<expected_entry>& entries, int loaded, std::size_t filler) {
    const int file = memfd_create("kavlor-fuzz", MFD_CLOEXEC);
    if (file < 0) {
        std::abort();
    }
    attach_output_file(fcntl(file, F_DUPFD_CLOEXEC, 3), "memory");
    std::string expected(filler, '.');
    for (std::size_t done = 0; done < filler; done += largest_reserve) {
        const std::size_t size = std::min(largest_reserve, filler - done);
        std::memset(reserve_output(size), '.', size);
    }
    for (key_number key = 0; key < fixed_key_count; ++key) {
        show_string(key);
        expected += expected_lines(key_text(fixed_key_names[key]), entries, loaded);
    }
    attach_null_file();  // closes the memory file's other descriptor, which then holds it all
    std::string written(expected.size() + 1, '\0');
    const ssize_t got = pread(file, written.data(), written.size(), 0);
    close(file);
    if (got != static_cast<ssize_t>(expected.size()) ||
        written.compare(0, expected.size(), expected) != 0) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A failed load reports itself on standard output; keep the fuzzer's log readable.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? "/tmp" : temp) / "kavlor-fuzz-strings-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    process.folder = pattern;
    process.string_file = pattern + "/" + string_file_name;
    std::atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!write_string_file(data, size)) {
        std::abort();
    }
    // Everything the lookups write goes into /dev/null only.
    settings = run_settings{};
    start_output_channel();
    attach_null_file();
    turn_screen_off();

    const std::string_view file(reinterpret_cast<const char*>(data), size);
    expand_formats = requested_padding(file) <= padding_budget;
    std::vector<expected_entry> entries;
    expected_entries(file, entries);
    const std::vector<key_name> keys = keys_for(file, entries);
    const int loaded = load_string_table(process.string_file.c_str(), keys);
    check_table(file, loaded);
    check_known_texts(keys, entries, loaded);

    // After a failed load the table is empty: every lookup gives the fallback. The program's
    // keys are looked up by a sample (the fixed keys, the score, the first of each slot's
    // values), the input's every one.
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k <= key_score || k >= known_keys.size() || k % 16 == 0) {
            look_up_everything(static_cast<key_number>(k), key_text(keys[k]));
        }
    }
    show_help("hp");
    if (expand_formats) {
        expand_every_text();
    }
    write_into_memory(entries, loaded, size * 131 % (2 * output_buffer_size));

    start_output_channel();
    release_string_table();
    settings = run_settings{};
    return 0;
}
