#include "check/score_line.hpp"

#include "check/lines.hpp"
#include "text/format_expansion.hpp"

namespace {

// A score as the program shows it, a digit, a point and the tenths (0.0 to 5.0), each a
// column.
constexpr std::size_t score_text_length = 3;

bool is_letter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Whether the stray '%' at `percent` begins what reads as a conversion: a '-', a width and a
// precision, then a letter (%S, %d, or an s after a width too large for printf).
bool reads_as_conversion(const char* percent) {
    const char* p = percent + 1;
    p += *p == '-' ? 1 : 0;
    while ((*p >= '0' && *p <= '9') || *p == '.') {
        ++p;
    }
    return is_letter(*p);
}

}  // namespace

score_line_facts judge_score_line(const std::vector<std::string_view>& texts) {
    score_line_facts facts;
    // Columns as the terminal reaches them, counted on from text to text: a tab's stop
    // depends on everything before it on the line.
    std::uint64_t column = 1;
    for (const std::string_view text : texts) {
        // Read in place, however long: the table's texts end at a NUL.
        walk_format(text.data(), [&](const format_piece& piece) {
            switch (piece.kind) {
                case format_piece_kind::literal:
                    column = column_after(column, piece.text);
                    break;
                case format_piece_kind::percent_sign:
                    ++column;
                    break;
                case format_piece_kind::stray_percent:
                    ++facts.stray_percents;
                    facts.other_conversions += reads_as_conversion(piece.text.data()) ? 1 : 0;
                    ++column;
                    break;
                case format_piece_kind::conversion: {
                    const std::size_t length = shown_length(piece.conversion, score_text_length);
                    ++facts.conversions;
                    facts.shown += length > 0 ? 1 : 0;
                    facts.shown_whole += length == score_text_length ? 1 : 0;
                    column += length + padding_of(piece.conversion, length);
                    break;
                }
            }
            return true;
        });
    }
    facts.width = column - 1;
    return facts;
}

bool is_sound(const score_line_facts& facts) {
    return facts.shown == 1 && facts.shown_whole == 1 && facts.stray_percents == 0 &&
           facts.width <= terminal_text_width;
}
