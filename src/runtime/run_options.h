#pragma once

namespace velko {

// The limits of the DOS rules that a run may be told to lift, each by an option before the
// log's name. A run without options keeps every one of them.
struct RunOptions {
  bool line_feeds = false;  // --lf: a line feed ends a line, and lines are written with one
  bool large = false;       // --large: summaries and items grow as far as memory allows
  bool long_names = false;  // --long-names: the log is the name as typed, opened as it is
};

}  // namespace velko
