#include "runtime/strings/byte_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velko {
namespace {

std::size_t first_member(const std::string& text, std::string_view members) {
  std::size_t at = text.find_first_of(members);
  return at == std::string::npos ? text.size() : at;
}

TEST(ByteSet, FindsTheFirstMemberAsAPlainSearchDoes) {
  using namespace std::string_view_literals;
  // The sets the scans use, and one with two members above 31 (searched byte by byte).
  const std::string_view sets[] = {",\r\n\0\x1A"sv, "\"\0\x1A"sv, "\0\t\n\v\f\r"sv, "ab"sv};
  // Mostly text, with members and their near neighbours (1 to 8, 14 to 31, 128 to 255).
  const std::string alphabet =
      std::string("xyz ABC.-,\"\r\n\t\v\f\x1A\x01\x08\x0E\x1B\x1F\x80\xFF\xAC\0"sv) +
      std::string(40, 'q');
  std::mt19937 random(7);
  for (std::string_view members : sets) {
    ByteSet set(members);
    for (int round = 0; round < 3000; ++round) {
      std::string text(random() % 70, 'q');
      int density = 1 + static_cast<int>(random() % 40);
      for (char& c : text) {
        if (static_cast<int>(random() % density) == 0) c = alphabet[random() % alphabet.size()];
      }
      ASSERT_EQ(set.find_in(text), first_member(text, members))
          << testing::PrintToString(text) << " in " << testing::PrintToString(std::string(members));
    }
  }
}

}  // namespace
}  // namespace velko
