// Guarding descriptors 0, 1 and 2 before the program opens any file.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, in the opposite mode
// (standard input write-only, the others read-only), so that a file opened later can never
// take their place and reads and writes on them fail as they would have.
void guard_standard_descriptors();
