// What a run says when the string file did not load: the one place for all of it.
#pragma once

#include "text/text_lines.hpp"

// Writes the messages of a string file that did not load, as `outcome` describe the read, in
// their order. To standard output: "Error: Cannot load textfile - Error code N" and
// "\nError: Cannot load kavlor.str text file!\n\n". To standard error: the file's full path
// (escaped as escape_name shows names) and why it failed; for a file refused for its line
// breaks that holds CR LF pairs, that each pair counts twice, and then the command that makes
// them LF where the file would load so, or else that it would still hold too many; when
// there is no string file at all, or an empty one, the command that copies each shipped
// string file found on this machine (or that none was found), but never for one that is
// there and refused, which a copy would overwrite; when the string file's name is a symbolic
// link that leads to no file, the path it names, escaped, and the commands that copy the
// shipped files to that path where that makes a new file (cp writes through no such link).
void report_load_failure(const read_outcome& outcome);
