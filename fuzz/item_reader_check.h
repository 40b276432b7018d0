#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/strings/string_space.h"

namespace velko::fuzzing {

// How one source file is read: every read limit in turn (the largest host read; 512 is
// always among them), in a string space of `space_size` bytes, and with line feeds as line
// ends (--lf) or not.
struct ItemReadSetup {
  std::vector<std::size_t> read_limits = {512};
  int space_size = StringSpace::kDefaultSize;
  bool line_feeds = false;
};

// The setup and the source file that a fuzz input stands for: its first bytes choose two
// read limits, the size of the string space and the line ends, the rest is the file.
struct ItemReadInput {
  ItemReadSetup setup;
  std::string_view file;
};
ItemReadInput decode_item_read_input(std::string_view input);

// Reads `file` item by item as the case-class pass does, under each read limit, and
// returns the first broken rule, or "" when there is none:
//   - no item passes 32,766 bytes or holds byte 26;
//   - after every read the string space holds exactly the item and the file's record, and
//     stays within its size; closing the file and dropping the item leave it empty;
//   - every read limit gives the same items and the same final error;
//   - the bytes before the first byte 26, read as a file of their own, give them too.
std::string check_item_reads(std::string_view file, const ItemReadSetup& setup);

}  // namespace velko::fuzzing
