// Answers read from standard input, one byte at a time.
//
// Before each read, where standard input is a terminal and standard output is not (it goes
// to a file or a pipe), the person at the keyboard cannot see the prompt: one line on
// standard error, when that is a terminal, says what the program waits for. Once standard
// input has reached its end (Ctrl-D), no read waits, and nothing is said. Standard output
// never changes for it.
#pragma once

// What read_answer gives for a line that held no character; never equal to 'y'.
constexpr int no_character = -1;

// The answer to the repeat question. Shows what has been written so far, then reads one
// line, of any length, and returns its last character before the line feed, or no_character
// when it held none. End of input ends the line too, so it never waits at the end of input.
// Reads nothing and returns no_character when the question did not reach the screen (see
// hand_over_before_reading), which is then given up.
int read_answer();

// The wait after a string file that did not load: shows what has been written so far, then
// reads one line and ignores it. When standard input is a terminal not at its end, "press
// Enter to end" goes to standard error first. Reads nothing, and says nothing, when what was
// written did not reach the screen, which is then given up.
void wait_for_enter_to_end();

// Shows what has been written so far, then reads exactly one character and ignores it; the
// rest of its line stays unread. Returns at once at the end of input, and without reading
// when the prompt did not reach the screen, which is then given up.
void wait_for_key();
