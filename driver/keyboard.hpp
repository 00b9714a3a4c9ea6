// Answers read from standard input, one byte at a time.
#pragma once

// What read_answer gives for a line that held no character; never equal to 'y'.
constexpr int no_character = -1;

// Reads one line, of any length, and returns its last character before the line feed, or
// no_character when it held none. End of input ends the line too, so it never waits at
// the end of input.
int read_answer();

// Reads exactly one character and ignores it; the rest of its line stays unread. Returns at
// once at the end of input.
void wait_for_key();
