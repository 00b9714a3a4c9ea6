#include "driver/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A request as a row writes it: the option's letter, then its value, count or topic. Built
// piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on ":" + a string.
std::string shown(const option_request& r) {
    std::string text(1, static_cast<char>(r.kind));
    if (r.value != nullptr) {
        text += ':';
        text += r.value;
    }
    if (r.kind == option_kind::count) {
        text += ':';
        text += std::to_string(r.count);
    }
    if (r.kind == option_kind::help) {
        text += ':';
        text += r.topic.data();
    }
    return text;
}

// What read_option finds in each of `args`, each request as shown() writes it.
std::vector<std::string> read(const std::vector<const char*>& args) {
    std::vector<std::string> requests;
    for (const char* arg : args) {
        option_request r;
        if (read_option(arg, r)) {
            requests.push_back(shown(r));
        }
    }
    return requests;
}

using list = std::vector<std::string>;

TEST(ReadOption, WhatOneArgumentAsks) {
    struct row {
        const char* arg;
        const char* expected;  // as shown() writes it; nullptr for no request
    };
    const row rows[] = {
        // Counts as atoi reads them, held at the ends of the range.
        {"-n5", "n:5"},
        {"-n", "n:0"},
        {"-n3x", "n:3"},
        {"-nx", "n:0"},
        {"-n-2", "n:-2"},
        {"-n+7", "n:7"},
        {"-n \t\n\v\f\r 12", "n:12"},
        {"-n- 3", "n:0"},
        {"-n--3", "n:0"},
        {"-n+-3", "n:0"},
        {"-n007", "n:7"},
        {"-n2147483647", "n:2147483647"},
        {"-n2147483648", "n:2147483647"},
        {"-n99999999999999999999", "n:2147483647"},
        {"-n-2147483647", "n:-2147483647"},
        {"-n-2147483648", "n:-2147483648"},
        {"-n-2147483649", "n:-2147483648"},
        {"-n-99999999999999999999", "n:-2147483648"},
        // -w and -s pass over what follows their letter.
        {"-w", "w"},
        {"-wide", "w"},
        {"-s", "s"},
        {"-sfoo", "s"},
        // Values exactly as given, empty ones too.
        {"-uABCDEFGH", "u:ABCDEFGH"},
        {"-u", "u:"},
        {"-u\xff\x80", "u:\xff\x80"},
        {"-oa", "o:a"},
        {"-o", "o:"},
        {"-o-s", "o:-s"},
        {"-o a b", "o: a b"},
        // Help topics: two characters, one, or the help key without a value.
        {"-h", "h:hp"},
        {"-hhpmore", "h:hp"},
        {"-hp", "h:p"},
        {"-hh", "h:h"},
        {"-help", "h:el"},
        {"-hzz", "h:zz"},
        // Arguments that are no option of the program.
        {"", nullptr},
        {"-", nullptr},
        {"--", nullptr},
        {"--help", nullptr},
        {"-H", nullptr},
        {"-N3", nullptr},
        {"-W", nullptr},
        {"-O", nullptr},
        {"-x", nullptr},
        {"-5", nullptr},
        {"n5", nullptr},
        {"w", nullptr},
        {"o", nullptr},
    };
    for (const row& r : rows) {
        EXPECT_EQ(read({r.arg}), r.expected == nullptr ? list{} : list{r.expected}) << r.arg;
    }
}

TEST(ReadOption, EachArgumentOnItsOwn) {
    struct row {
        std::vector<const char*> args;
        list expected;
    };
    const row rows[] = {
        {{}, {}},
        {{"-n", "5"}, {"n:0"}},
        {{"-o", "a"}, {"o:"}},
        {{"-n5", "-n2"}, {"n:5", "n:2"}},
        {{"-hq", "-h"}, {"h:q", "h:hp"}},
        {{"-oa", "-n3", "-ob", "-s", "-uXY", "-w", "-hdr", "-oc"},
         {"o:a", "n:3", "o:b", "s", "u:XY", "w", "h:dr", "o:c"}},
        {{"-s", "-o", "-oa", "-o"}, {"s", "o:", "o:a", "o:"}},
        {{"x", "-n4", "--", "-w", "-x", "-s"}, {"n:4", "w", "s"}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(read(r.args), r.expected) << testing::PrintToString(r.args);
    }
}

TEST(ReadOption, ValuesPointIntoTheirArguments) {
    // An -o path reaches the opening as the command line gave it, without a copy.
    for (const char* arg : {"-oout", "-uAB", "-o", "-u"}) {
        option_request r;
        ASSERT_TRUE(read_option(arg, r)) << arg;
        EXPECT_EQ(r.value, arg + 2) << arg;
    }
}

// Every byte as the option letter: only the six lower-case letters are options.
TEST(ReadOption, EveryByteAsTheLetter) {
    for (int byte = 1; byte < 256; ++byte) {
        const char arg[] = {'-', static_cast<char>(byte), 'x', '\0'};
        option_request r;
        const bool is_option =
            option_letters.find(static_cast<char>(byte)) != std::string_view::npos;
        EXPECT_EQ(read_option(arg, r), is_option) << "byte " << byte;
        if (is_option) {
            EXPECT_EQ(static_cast<char>(r.kind), static_cast<char>(byte)) << "byte " << byte;
        }
    }
}

}  // namespace
