// What kavlor-check does when memory runs out. What grows with a file is allocated where it
// is checked (the file's buffer, refused as too large for memory); the rest, the report's few
// hundred strings, comes from the C++ library, which would abort the program instead. With
// the handler below it says so and ends as it ends for a file that does not load.
#pragma once

// Makes every allocation of the C++ library that fails write "kavlor-check: out of memory
// while checking PATH" to standard error, PATH being the one last named by
// name_file_being_checked, and end the program with the status named with it.
void end_when_out_of_memory();

// Names the file whose check is under way, and the status the program ends with when memory
// runs out meanwhile: `path` must outlive the check.
void name_file_being_checked(const char* path, int status);
