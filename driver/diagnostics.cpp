/*
 * Turns a failure into one message_line on standard error. The -o report works from its arguments
 * alone, while the missing-key report reads what loaded_table has gathered, so it covers only
 * lookups made before the call.
 */
#include "driver/diagnostics.hpp"

#include <cstring>

#include "base/message_line.hpp"
#include "text/string_table.hpp"

void report_output_failure(const char* path, output_refusal why, int error) {
    switch (why) {
        case output_refusal::no_name:
            message_line().text("-o: the file name goes in the same argument, as in -oFILE");
            break;
        case output_refusal::string_file:
            message_line().name(path).text(
                ": refused as the output file, so the texts of the string file are not lost");
            break;
        // Only this case reads `error`; the option step passes 0 with the other two.
        case output_refusal::open_failed:
            message_line().name(path).text(": ").text(std::strerror(error));
            break;
    }
}

void report_missing_keys() {
    // Eight keys keep the line short enough to read; kavlor-check names every one.
    constexpr std::size_t named = 8;
    const std::size_t count = loaded_table.missing.count;
    if (count == 0) {
        return;
    }
    message_line line;
    line.text(string_file_name).text(" has no entry for ");
    for (std::size_t i = 0; i < count && i < named; ++i) {
        line.text(i == 0 ? "" : ", ").name(missing_key(i));
    }
    // With 11 missing keys the loop names eight and this adds " and 3 more"; with exactly eight it
    // adds nothing.
    if (count > named) {
        line.text(" and ").number(static_cast<long long>(count - named)).text(" more");
    }
    line.text("; kavlor-check ").text(string_file_name).text(" says more");
}
