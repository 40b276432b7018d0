/*
 * Tests is_whole_key, which tells from the bytes read so far whether a key is complete or more
 * must be awaited.
 */
#include "host/whole_key.h"

#include <gtest/gtest.h>

#include <string>

namespace velko {
namespace {

// A lone escape is not whole, since it may begin a sequence. Nor is "\033[[": the second bracket
// does not end it, and one more byte must come, as in "\033[[A".
TEST(WholeKey, TellsWhenTheBytesOfAKeyHaveAllCome) {
  struct {
    std::string bytes;
    bool whole;
  } const rows[] = {
      {"", false},
      {"a", true},
      {"\x13", true},
      {"\033", false},
      {"\033[", false},
      {"\033[A", true},
      {"\033[1;5", false},
      {"\033[1;5C", true},
      {"\033[15~", true},
      {"\033O", false},
      {"\033OP", true},
      {"\033[[", false},
      {"\033[[A", true},
      {"\033x", true},
      {"\033\033", false},
      {"\033\033[A", true},
      {"\xC3", false},
      {"\xC3\xA9", true},
      {"\xE2\x94", false},
      {"\xE2\x94\x80", true},
      {"\xC3"
       "a",
       true},  // a lead byte that nothing follows on is a key of its own
  };
  for (const auto& row : rows)
    EXPECT_EQ(is_whole_key(row.bytes), row.whole) << testing::PrintToString(row.bytes);
}

}  // namespace
}  // namespace velko
