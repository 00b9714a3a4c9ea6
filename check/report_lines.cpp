/*
 * Builds each output line in memory and prints it once the next item no longer fits, so items are
 * never split.
 */
#include "check/report_lines.hpp"

void write_list(std::FILE* out, std::string_view label, const std::vector<std::string>& items,
                char separator) {
    std::string line(label);
    line += ':';
    bool line_has_item = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string piece = " " + items[i];
        if (i + 1 < items.size()) {
            piece += separator;
        }
        // The first item stays beside the label however long it is. A piece brings its own leading
        // space, which makes the indent two.
        if (line_has_item && line.size() + piece.size() > list_width) {
            std::fprintf(out, "%s\n", line.c_str());
            line.assign(1, ' ');
        }
        line += piece;
        line_has_item = true;
    }
    std::fprintf(out, "%s\n", line.c_str());
}

const char* plural(long long n, const char* one, const char* many) {
    return n == 1 ? one : many;
}
