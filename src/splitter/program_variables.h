#pragma once

#include "runtime/strings/byte_string.h"

namespace velko {

// The program's variables, alive for the whole run.
struct ProgramVariables {
  ByteString source_name;
  ByteString upper_file_name;
  ByteString lower_file_name;
  ByteString upper_summary;
  ByteString lower_summary;
  ByteString current_item;
};

}  // namespace velko
