#include "check/lines.hpp"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cstring>

#include "base/printable_name.hpp"
#include "check/keys.hpp"
#include "profile/rating_keys.hpp"

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// While alive, this thread's character type is C.UTF-8's, for wcwidth; wherever that
// locale is missing, `available` is false and nothing changes.
class utf8_character_type {
public:
    utf8_character_type() : previous_(locale() != locale_t{} ? uselocale(locale()) : locale_t{}) {}
    ~utf8_character_type() {
        if (previous_ != locale_t{}) {
            uselocale(previous_);
        }
    }
    utf8_character_type(const utf8_character_type&) = delete;
    utf8_character_type& operator=(const utf8_character_type&) = delete;

    bool available() const { return previous_ != locale_t{}; }

private:
    // Made once and kept for the run: every width asks for it.
    static locale_t locale() {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        return utf8;
    }

    locale_t previous_;
};

// The code point of the well-formed sequence of `length` bytes at text[at].
char32_t code_point(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1) {
        return byte(0);
    }
    constexpr unsigned char lead_bits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t point = byte(0) & lead_bits[length];
    for (std::size_t i = 1; i < length; ++i) {
        point = (point << 6) | (byte(i) & 0x3F);
    }
    return point;
}

// The columns a terminal gives the character of code point `point`.
std::size_t character_width(char32_t point, bool wcwidth_knows) {
    if (!wcwidth_knows) {
        return 1;
    }
    const int width = wcwidth(static_cast<wchar_t>(point));
    if (width >= 0) {
        return static_cast<std::size_t>(width);
    }
    // No printable character: a control moves nothing, a code point the C library does not
    // know yet takes a column, as terminals show it.
    return point < 0xA0 ? 0 : 1;
}

std::size_t advance(std::size_t column, std::string_view bytes, bool wcwidth_knows) {
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] == '\t') {
            column = (column - 1) / 8 * 8 + 9;
            ++at;
            continue;
        }
        const std::size_t length = utf8_sequence_length(bytes, at);
        if (length == 0) {
            ++column;
            ++at;
            continue;
        }
        column += character_width(code_point(bytes, at, length), wcwidth_knows);
        at += length;
    }
    return column;
}

// Where the loader put a NUL for the colon after an entry line's key: its key is NUL-free,
// as the loader looks for the colon only up to a NUL.
std::size_t key_colon(const file_line& line) {
    return 1 + std::strlen(line.entry->key);
}

// The column of byte `offset` of the entry line `line`, with its key's colon counted as the
// colon the file holds there.
std::size_t entry_column(const file_line& line, std::size_t offset) {
    const utf8_character_type utf8;
    const std::size_t colon = key_colon(line);
    if (offset <= colon) {
        return advance(1, line.bytes.substr(0, offset), utf8.available());
    }
    const std::size_t after_colon = advance(1, line.bytes.substr(0, colon), utf8.available()) + 1;
    return advance(after_colon, line.bytes.substr(colon + 1, offset - colon - 1), utf8.available());
}

// The bytes of an entry line that belong to no well-formed UTF-8 sequence: only the first is
// shown, the rest are counted, so a line of a billion such bytes takes no more memory than one.
struct invalid_bytes {
    std::size_t first = 0;  // its offset in the line
    std::size_t count = 0;
};

// Adds the bytes of `text`, which stands at `offset` in its line, that are not UTF-8 to
// `invalid`, and what each says of the file's encoding to `census`.
void count_invalid_utf8(std::string_view text, std::size_t offset, invalid_bytes& invalid,
                        encoding_census& census) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_sequence_length(text, at);
        if (length != 0) {
            at += length;
            continue;
        }
        if (invalid.count++ == 0) {
            invalid.first = offset + at;
        }
        const auto byte = static_cast<unsigned char>(text[at++]);
        const bool undefined =
            byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        census.undefined_in_windows_1252 |= undefined;
        census.windows_1252_signs |= byte <= 0x9F && !undefined;
    }
}

bool has_utf8_beyond_ascii(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_sequence_length(text, at);
        if (length > 1) {
            return true;
        }
        at += std::max<std::size_t>(length, 1);
    }
    return false;
}

line_slip slip_at(line_slip_kind kind, std::int64_t line, std::size_t column = 0) {
    line_slip slip;
    slip.kind = kind;
    slip.line = line;
    slip.column = static_cast<std::int64_t>(column);
    return slip;
}

// Whether `line` begins with a colon and holds another after it, up to a NUL.
bool is_entry_shaped(std::string_view line) {
    line = line.substr(0, line.find('\0'));
    return line.starts_with(':') && line.find(':', 1) != std::string_view::npos;
}

void add_byte_order_mark(examined_lines& found, const file_line& line) {
    if (line.bytes.starts_with(byte_order_mark)) {
        line_slip slip = slip_at(line_slip_kind::byte_order_mark, line.number);
        slip.entry_shaped = is_entry_shaped(line.bytes.substr(byte_order_mark.size()));
        found.slips.push_back(slip);
    }
}

void add_blank_before_colon(examined_lines& found, const file_line& line) {
    const std::size_t first = line.bytes.find_first_not_of(" \t");
    if (first != 0 && first != std::string_view::npos && line.bytes[first] == ':') {
        found.slips.push_back(slip_at(line_slip_kind::blank_before_colon, line.number));
    }
}

// A line that begins with a looked-up key and a colon, as an entry line does after its first
// colon (dr4:Elan).
void add_no_first_colon(examined_lines& found, const file_line& line,
                        const std::vector<std::string>& wanted) {
    for (const std::string& key : wanted) {
        if (line.bytes.size() > key.size() && line.bytes.starts_with(key) &&
            line.bytes[key.size()] == ':') {
            line_slip slip = slip_at(line_slip_kind::no_first_colon, line.number);
            slip.key = key;
            found.slips.push_back(slip);
            return;
        }
    }
}

// A colon line that makes no entry: a NUL before its second colon, or no second colon.
void add_colon_line_slips(examined_lines& found, const file_line& line,
                          const std::vector<std::string>& wanted) {
    const std::size_t nul = line.bytes.find('\0');
    const std::string_view read = line.bytes.substr(0, nul);
    if (nul != std::string_view::npos) {
        const bool colon_after = line.bytes.find(':', nul) != std::string_view::npos;
        found.slips.push_back(slip_at(
            colon_after ? line_slip_kind::nul_before_colon : line_slip_kind::nul_in_colon_line,
            line.number, column_after(1, line.bytes.substr(0, nul))));
        if (colon_after) {
            return;  // the colon is there: only the NUL hides it
        }
    }
    const std::string_view key = read.substr(1);
    const std::string_view start = contains(wanted, key) ? key : looked_up_start(key, wanted);
    if (!start.empty()) {
        line_slip slip = slip_at(line_slip_kind::no_second_colon, line.number);
        slip.key = start;
        found.slips.push_back(slip);
    }
}

void add_entry_line_slips(examined_lines& found, const file_line& line) {
    const string_entry& entry = *line.entry;
    const std::size_t colon = key_colon(line);
    const std::string_view key(entry.key, colon - 1);
    const std::string_view text(entry.text, entry.text_length);
    found.encoding.utf8_beyond_ascii |= has_utf8_beyond_ascii(key) || has_utf8_beyond_ascii(text);
    invalid_bytes invalid;
    count_invalid_utf8(key, 1, invalid, found.encoding);
    count_invalid_utf8(text, colon + 1, invalid, found.encoding);
    if (invalid.count > 0) {
        line_slip slip =
            slip_at(line_slip_kind::invalid_utf8, line.number, entry_column(line, invalid.first));
        slip.byte = static_cast<unsigned char>(line.bytes[invalid.first]);
        slip.more = invalid.count - 1;
        found.slips.push_back(slip);
        ++found.encoding.lines_with_invalid_utf8;
    }
    // The text ends at the line break, or at a NUL before it.
    const std::size_t text_end = colon + 1 + text.size();
    if (text_end < line.bytes.size()) {
        line_slip slip =
            slip_at(line_slip_kind::nul_ends_text, line.number, entry_column(line, text_end));
        slip.key = key;
        found.slips.push_back(slip);
    }
}

}  // namespace

std::vector<file_line> loaded_lines() {
    std::vector<file_line> lines;
    const read_outcome& file = loaded_table.file;
    std::int32_t entry = 0;
    std::int64_t number = 1;
    for (std::int32_t i = 0; i < file.code; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const char* start = loaded_table.line_table[slot];
        // Each line ends at the NUL that stands for its line break, just before the next.
        const char* end = loaded_table.line_table[slot + 1] - 1;
        file_line line{std::string_view(start, static_cast<std::size_t>(end - start)), number};
        // Entries come in file order, each at the second byte of its line.
        if (entry < loaded_table.entry_count &&
            loaded_table.entries[static_cast<std::size_t>(entry)].key == start + 1) {
            line.entry = &loaded_table.entries[static_cast<std::size_t>(entry++)];
        }
        lines.push_back(line);
        // A CR that an LF follows and that LF end one line.
        if (!is_crlf_break(file, slot)) {
            ++number;
        }
    }
    return lines;
}

std::vector<numbered_entry> entries_of(const std::vector<file_line>& lines) {
    std::vector<numbered_entry> entries;
    for (const file_line& line : lines) {
        if (line.entry != nullptr) {
            entries.push_back({line.entry->key,
                               std::string_view(line.entry->text, line.entry->text_length),
                               line.number});
        }
    }
    return entries;
}

std::int64_t line_after_last_break(const read_outcome& file) {
    return 1 + counted_line_breaks(file) - file.crlf_pairs;
}

std::size_t column_after(std::size_t column, std::string_view bytes) {
    const utf8_character_type utf8;
    return advance(column, bytes, utf8.available());
}

std::size_t text_width(std::string_view text) {
    return column_after(1, text) - 1;
}

examined_lines examine_lines(const std::vector<file_line>& lines,
                             const std::vector<std::string>& wanted) {
    examined_lines found;
    for (const file_line& line : lines) {
        add_byte_order_mark(found, line);
        add_blank_before_colon(found, line);
        if (line.entry != nullptr) {
            add_entry_line_slips(found, line);
            continue;
        }
        if (line.bytes.starts_with(':')) {
            add_colon_line_slips(found, line, wanted);
        } else {
            add_no_first_colon(found, line, wanted);
        }
        // Comments count too: UTF-8 in one says the file is written in it.
        found.encoding.utf8_beyond_ascii |=
            has_utf8_beyond_ascii(line.bytes.substr(0, line.bytes.find('\0')));
    }
    return found;
}

std::vector<wide_text> wide_texts(const std::vector<numbered_entry>& entries) {
    std::vector<wide_text> wide;
    for (const numbered_entry& e : entries) {
        if (e.key == score_key) {
            continue;
        }
        if (const std::size_t width = text_width(e.text); width > terminal_text_width) {
            wide.push_back({e.line, e.key, width});
        }
    }
    return wide;
}
