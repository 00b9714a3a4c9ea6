/*
 * Checks how much input each read consumes: feed_stdin supplies the bytes, and a read_answer after
 * a wait shows what that wait left behind.
 */
#include "driver/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/capture.hpp"

namespace {

TEST(ReadAnswer, LastCharacterOfEachLine) {
    struct row {
        const char* name;
        std::string input;
        std::vector<int> answers;  // successive read_answer results
    };
    // The byte 0xff must come back as 255, distinct from no_character, which is -1. Answers listed
    // beyond the last line check that reading at the end of input keeps giving no_character.
    const row rows[] = {
        {"y", "y\n", {'y', no_character}},
        {"ny", "ny\n", {'y'}},
        {"yes", "yes\n", {'s'}},
        {"Y", "Y\n", {'Y'}},
        {"y and a space", "y \n", {' '}},
        {"y and CR", "y\r\n", {'\r'}},
        {"empty line", "\n", {no_character, no_character}},
        {"end of input ends a line", "ay", {'y', no_character, no_character}},
        {"nothing at all", "", {no_character}},
        {"byte above 127", "\xff\n", {0xff}},
        {"several lines", "y\nn\n\ny", {'y', 'n', no_character, 'y', no_character}},
        {"a megabyte line", std::string(1 << 20, 'x') + "y\n", {'y', no_character}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        feed_stdin(r.input);
        for (int expected : r.answers) {
            EXPECT_EQ(read_answer(), expected);
        }
    }
}

TEST(WaitForKey, TakesExactlyOneCharacter) {
    feed_stdin("ab\ny\n");
    wait_for_key();
    // The wait took only the 'a'; had it taken the whole line, this would be 'y'.
    EXPECT_EQ(read_answer(), 'b');
    EXPECT_EQ(read_answer(), 'y');
    feed_stdin("");
    wait_for_key();  // returns at once at the end of input
    EXPECT_EQ(read_answer(), no_character);
}

TEST(WaitForEnterToEnd, TakesOneWholeLine) {
    feed_stdin("xy\nz\n");
    wait_for_enter_to_end();
    // Had the wait taken one character instead of the line, this would be 'y'.
    EXPECT_EQ(read_answer(), 'z');
    feed_stdin("no line end");
    wait_for_enter_to_end();  // the end of input ends the wait
    // Any unread rest of the unfinished line would give 'd' here.
    EXPECT_EQ(read_answer(), no_character);
}

}  // namespace
