#pragma once

#include <string>

#include "splitter/remark_words.h"

// The remarks that tell a failure's cause apart where its error number alone would mislead.
// Each is "" where it is not true of the run.
namespace velko::remarks {

// The first cause that the command line or the run's streams show: several names, a name
// that asks for help or looks like an option, standard input given as the log.
std::string cause(const EndedRun& run, const RunNames& names, const std::string& file);
// For 55: standard output was the log or an output, opened (and emptied) by the shell.
std::string screen_in_a_file(const EndedRun& run, const RunNames& names, const std::string& file);
// For an output that could not be made in a directory the user may not write.
std::string outputs_cannot_be_made(const EndedRun& run, const RunNames& names,
                                   const std::string& file);
// For 14: what the upper file holds and whether the lower one was made, in parentheses.
std::string left_behind(const EndedRun& run, const RunNames& names);

}  // namespace velko::remarks
