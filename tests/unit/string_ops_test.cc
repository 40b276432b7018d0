#include "runtime/strings/string_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors/raise_error.h"
#include "runtime/strings/string_space.h"
#include "support/raised.h"

namespace velko {
namespace {

using testing::error_of;

TEST(StringSpace, ChargesEachStringItsEvenLengthPlusTwo) {
  EXPECT_EQ(StringSpace::string_cost(0), 0);
  EXPECT_EQ(StringSpace::string_cost(1), 4);
  EXPECT_EQ(StringSpace::string_cost(2), 4);
  EXPECT_EQ(StringSpace::string_cost(3), 6);
  EXPECT_EQ(StringSpace::record_cost(10), 554);
  EXPECT_EQ(StringSpace::record_cost(11), 556);
}

TEST(StringOps, MapCaseOfAsciiLettersOnly) {
  StringSpace space;
  EXPECT_EQ(upper_case(space, "az AZ \xE9\xFF{").view(), "AZ AZ \xE9\xFF{");
  EXPECT_EQ(lower_case(space, "az AZ \xC9@[").view(), "az az \xC9@[");
  EXPECT_EQ(first_character(space, "Zebra").view(), "Z");
  EXPECT_EQ(first_character(space, "").view(), "");
  EXPECT_TRUE(equal("", ""));
  EXPECT_FALSE(equal("a", "a "));
  EXPECT_EQ(space.used(), 0);
}

TEST(StringOps, OneByteStringTakesCodesZeroTo255) {
  StringSpace space;
  EXPECT_EQ(one_byte_string(space, 0).view(), std::string(1, '\0'));
  EXPECT_EQ(one_byte_string(space, 255).view(), "\xFF");
  EXPECT_EQ(error_of([&] { one_byte_string(space, 256); }), ErrorNumber::illegal_function_call);
  EXPECT_EQ(error_of([&] { one_byte_string(space, -1); }), ErrorNumber::illegal_function_call);
}

TEST(StringOps, ConcatReleasesItsIntermediateOperandsAndKeepsVariables) {
  StringSpace space;
  ByteString summary;
  ByteString item = ByteString::copy_of(space, "item");
  for (int i = 0; i < 3; ++i) {
    ByteString t1 = concat(space, summary, item);
    ByteString t2 = one_byte_string(space, 13);
    assign(space, summary, concat(space, std::move(t1), std::move(t2)));
  }
  EXPECT_EQ(summary.view(), "item\ritem\ritem\r");
  EXPECT_EQ(item.view(), "item");
  EXPECT_EQ(space.used(), StringSpace::string_cost(15) + StringSpace::string_cost(4));
}

TEST(StringOps, AGrownStringDoesNotChangeTheStringsItWasGrownFrom) {
  StringSpace space;
  ByteString a = ByteString::copy_of(space, "ab");
  ByteString ab_c = concat(space, a, "c");
  ByteString ab_d = concat(space, a, "d");
  ByteString aa = concat(space, a, a);
  EXPECT_EQ(a.view(), "ab");
  EXPECT_EQ(ab_c.view(), "abc");
  EXPECT_EQ(ab_d.view(), "abd");
  EXPECT_EQ(aa.view(), "abab");
}

TEST(StringOps, ConcatRefusesMoreThan32767BytesBeforeTakingRoom) {
  StringSpace space(70000);
  ByteString big = ByteString::copy_of(space, std::string(32767, 'x'));
  int used = space.used();
  EXPECT_EQ(error_of([&] { concat(space, big, "y"); }), ErrorNumber::illegal_function_call);
  EXPECT_EQ(space.used(), used);
  EXPECT_EQ(concat(space, big, "").size(), 32767u);
}

TEST(StringOps, RaisesOutOfStringSpaceWhenTheResultDoesNotFit) {
  StringSpace space(100);
  ByteString a = ByteString::copy_of(space, std::string(40, 'a'));  // 42 of 100
  std::string b17(17, 'b'), b16(16, 'b');
  EXPECT_EQ(error_of([&] { concat(space, a, std::string_view(b17)); }),
            ErrorNumber::out_of_string_space);
  EXPECT_EQ(concat(space, a, std::string_view(b16)).size(), 56u);  // exactly the 58 left
  EXPECT_EQ(space.used(), 42);
}

TEST(StringOps, AssignTakesAnIntermediateOverButCopiesAVariable) {
  StringSpace space(22);
  ByteString v = ByteString::copy_of(space, std::string(8, 'v'));  // 10
  ByteString t = ByteString::copy_of(space, std::string(9, 't'));  // 12: the space is full
  assign(space, v, std::move(t));  // taken over, so no room is needed
  EXPECT_EQ(v.view(), std::string(9, 't'));
  EXPECT_EQ(space.used(), 12);
  ByteString w;
  EXPECT_EQ(error_of([&] { assign(space, w, v); }), ErrorNumber::out_of_string_space);
  assign(space, v, "");
  EXPECT_EQ(space.used(), 0);
}

}  // namespace
}  // namespace velko
