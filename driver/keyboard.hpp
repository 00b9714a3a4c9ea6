// Answers read from standard input, one byte at a time.
#pragma once

// What read_answer gives for a line that held no character; never equal to 'y'.
constexpr int no_character = -1;

// Shows what has been written so far, then reads one line, of any length, and returns its
// last character before the line feed, or no_character when it held none. End of input ends
// the line too, so it never waits at the end of input. Reads nothing and returns
// no_character when the prompt did not reach the screen (see flush_screen), which is then
// given up.
int read_answer();

// Shows what has been written so far, then reads exactly one character and ignores it; the
// rest of its line stays unread. Returns at once at the end of input, and without reading
// when the prompt did not reach the screen, which is then given up.
void wait_for_key();
