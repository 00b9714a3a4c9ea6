// Rolling a profile: its code and the ratings derived from it.
#pragma once

// Writes positions 0 to 5 of the current code, each hex_digit of 2d6; nothing behind them.
void roll_upp();

// Instead of roll_upp, for a code given on the command line: writes up to six characters of
// `value` over the current code, and one zero character behind a shorter value; the positions
// after that keep what they held.
void give_upp(const char* value);

// Writes every rating of the current profile from its code, settings.alt_mode and fresh
// dice: 16 draws, or 15 in the alternative mode.
void roll_ratings();
