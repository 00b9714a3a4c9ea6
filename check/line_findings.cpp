/*
 * Sorts its own copy of the findings by line and column, then prints them; column 0 puts those
 * about a whole line before the others of that line.
 */
#include "check/line_findings.hpp"

#include <algorithm>

void write_line_findings(std::FILE* out, std::string_view name, line_findings findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const line_finding& a, const line_finding& b) {
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    // The view need not end in a NUL, which %s relies on, so it is copied.
    const std::string file(name);
    for (const line_finding& f : findings) {
        if (f.column > 0) {
            std::fprintf(out, "%s:%lld:%lld: %s\n", file.c_str(), static_cast<long long>(f.line),
                         static_cast<long long>(f.column), f.message.c_str());
        } else {
            std::fprintf(out, "%s:%lld: %s\n", file.c_str(), static_cast<long long>(f.line),
                         f.message.c_str());
        }
    }
}
