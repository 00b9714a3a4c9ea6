#include "driver/command_line.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// A request as a row writes it: the option's letter, then its value, count or topic. Built
// piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on ":" + a string.
std::string shown(const option_request& r) {
    std::string text(1, option_letters[static_cast<std::size_t>(r.kind)]);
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

// What read_command_line finds in the program's name followed by `args`, each request as
// shown() writes it.
std::vector<std::string> read(const std::vector<const char*>& args) {
    std::vector<const char*> argv = {"kavlor"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    std::vector<std::string> requests;
    for (const option_request& r :
         read_command_line(static_cast<int>(argv.size() - 1), argv.data())) {
        requests.push_back(shown(r));
    }
    return requests;
}

using list = std::vector<std::string>;

TEST(ReadCommandLine, WhatOneArgumentAsks) {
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

TEST(ReadCommandLine, EachRequestWhereItsArgumentStands) {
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

TEST(ReadCommandLine, ValuesPointIntoTheirArguments) {
    // An -o path reaches fopen as the command line gave it, without a copy.
    const char* argv[] = {"kavlor", "-oout", "-uAB", nullptr};
    const option_requests read = read_command_line(3, argv);
    const std::vector<option_request> requests(read.begin(), read.end());
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].value, argv[1] + 2);
    EXPECT_EQ(requests[1].value, argv[2] + 2);
}

TEST(ReadCommandLine, OnlyTheArgumentsBeforeArgcAreRead) {
    const char* argv[] = {"kavlor", "-n1", "-w", nullptr};
    const option_requests one = read_command_line(2, argv);
    EXPECT_EQ(std::distance(one.begin(), one.end()), 1);
    const option_requests none = read_command_line(1, argv);
    EXPECT_TRUE(none.begin() == none.end());
    const option_requests no_name = read_command_line(0, argv);
    EXPECT_TRUE(no_name.begin() == no_name.end()) << "an argv without even the program's name";
}

TEST(ReadCommandLine, TheSameRequestsEachTimeTheyAreWalked) {
    const char* argv[] = {"kavlor", "x", "-n3", "--", "-oa", "-h", nullptr};
    const option_requests requests = read_command_line(6, argv);
    const std::vector<option_request> first(requests.begin(), requests.end());
    const std::vector<option_request> second(requests.begin(), requests.end());
    ASSERT_EQ(first.size(), 3U);
    ASSERT_EQ(second.size(), 3U);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].kind, second[i].kind) << i;
        EXPECT_EQ(first[i].value, second[i].value) << i;
    }
}

}  // namespace
