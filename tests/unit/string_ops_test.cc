/*
 * Checks the string operations together with the room they charge to a string space of limited
 * size. Strings take room when they are made and give it back when they are released or replaced,
 * so most tests compare both the bytes and the room in use. The combined operations are run beside
 * the single steps they replace, on equal spaces with the same free room, and must agree in
 * result, error and room used. The last test lifts the bound and shows that growth then charges
 * nothing.
 */
#include "runtime/strings/string_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors/raise_error.h"
#include "runtime/strings/string_space.h"
#include "support/raised.h"

namespace velko {
namespace {

using test_support::error_of;

// A length is rounded up to even before 2 is added: 3 bytes cost 4 + 2 = 6, while an empty string
// costs nothing. The record charges lie 542 above string_cost(10) = 12 and string_cost(11) = 14,
// so they step in the same way.
TEST(StringSpace, ChargesEachStringItsEvenLengthPlusTwo) {
  EXPECT_EQ(StringSpace::string_cost(0), 0);
  EXPECT_EQ(StringSpace::string_cost(1), 4);
  EXPECT_EQ(StringSpace::string_cost(2), 4);
  EXPECT_EQ(StringSpace::string_cost(3), 6);
  EXPECT_EQ(StringSpace::record_cost(10), 554);
  EXPECT_EQ(StringSpace::record_cost(11), 556);
}

// The bytes {, @ and [ are direct neighbours of the letter ranges and catch a range that is one
// too wide; the bytes above 127 must pass through unchanged.
TEST(StringOps, MapCaseOfAsciiLettersOnly) {
  StringSpace space;
  EXPECT_EQ(upper_case(space, "az AZ \xE9\xFF{").view(), "AZ AZ \xE9\xFF{");
  EXPECT_EQ(lower_case(space, "az AZ \xC9@[").view(), "az az \xC9@[");
  EXPECT_EQ(first_character(space, "Zebra").view(), "Z");
  EXPECT_EQ(first_character(space, "").view(), "");
  EXPECT_TRUE(equal("", ""));
  EXPECT_FALSE(equal("a", "a "));
  // Each result above was a temporary that gave its room back at the end of its statement.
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
    // Both operands are moved in, so their room is released, whereas `summary` and `item` are
    // passed as variables above and keep their bytes. Three rounds leave 15 bytes at a cost of 18,
    // plus 6 for the item.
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
  // Both results start from the same `a`, so the d must not overwrite the c where buffers are
  // shared.
  ByteString ab_d = concat(space, a, "d");
  ByteString aa = concat(space, a, a);
  EXPECT_EQ(a.view(), "ab");
  EXPECT_EQ(ab_c.view(), "abc");
  EXPECT_EQ(ab_d.view(), "abd");
  EXPECT_EQ(aa.view(), "abab");
}

TEST(StringOps, ConcatRefusesMoreThan32767BytesBeforeTakingRoom) {
  // With 32,770 bytes charged for `big`, 37,230 are left, enough for a result of 32,768 bytes. The
  // error below therefore comes from the length limit and not from lack of room.
  StringSpace space(70000);
  ByteString big = ByteString::copy_of(space, std::string(32767, 'x'));
  int used = space.used();
  EXPECT_EQ(error_of([&] { concat(space, big, "y"); }), ErrorNumber::illegal_function_call);
  EXPECT_EQ(space.used(), used);
  // An empty operand keeps the result at exactly 32,767 bytes, which is still allowed.
  EXPECT_EQ(concat(space, big, "").size(), 32767u);
}

TEST(StringOps, RaisesOutOfStringSpaceWhenTheResultDoesNotFit) {
  StringSpace space(100);
  ByteString a = ByteString::copy_of(space, std::string(40, 'a'));  // 42 of 100
  std::string b17(17, 'b'), b16(16, 'b');
  // 40 + 17 = 57 bytes round up to 58 and cost 60, two more than the 58 left.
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
  // A copy of the 9 bytes costs 12, but only 10 of 22 are free once `t` has been taken over.
  EXPECT_EQ(error_of([&] { assign(space, w, v); }), ErrorNumber::out_of_string_space);
  assign(space, v, "");
  EXPECT_EQ(space.used(), 0);
}

// The fused operations against the steps they stand for, with every amount of free room
// around the points where those steps take room: the same result or the same error, and the
// same room in use afterwards.
struct Outcome {
  // Stays `none` when the step raises nothing. When it raises, `value` stays empty, because the
  // assignment never takes place.
  ErrorNumber error = ErrorNumber::none;
  std::string value;
  int used = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Runs `step` on a space of `size` bytes with `variable` and `item` in it and exactly `free`
// bytes left.
Outcome outcome_of(int size, const std::string& variable, const std::string& item, int free,
                   auto step) {
  StringSpace space(size);
  ByteString v = ByteString::copy_of(space, variable);
  ByteString i = ByteString::copy_of(space, item);
  // Takes up all room but `free`. The space must be large enough to leave at least that much
  // beside the two strings.
  space.take_string_room(space.free() - free);
  Outcome o;
  o.error = error_of([&] { o.value = step(space, v, i); });
  // Read after the step has returned or raised, so its temporaries are gone and any room it failed
  // to give back shows.
  o.used = space.used();
  return o;
}

TEST(StringOps, TheFusedCaseTestChargesAndFailsAsItsSteps) {
  for (std::string item : {"", "a", "A", "z", "Z", "m", "1", "@", "[", "\xE9", "ab"}) {
    for (bool upper : {true, false}) {
      // The steps hold at most three one-byte strings of 4 bytes each, 12 in all, so 0 to 16
      // covers each failure point and some spare room. An empty item costs nothing and passes even
      // with 0 free.
      for (int free = 0; free <= 16; ++free) {
        SCOPED_TRACE(testing::Message() << "item " << item << (upper ? " upper" : " lower") << ", "
                                        << free << " bytes free");
        auto steps = [&](StringSpace& space, ByteString&, ByteString& i) {
          ByteString a = first_character(space, i);
          ByteString b = upper ? upper_case(space, first_character(space, i))
                               : lower_case(space, first_character(space, i));
          // Words instead of a bool, so that "changed" differs from the empty value of a step that
          // raised.
          return std::string(equal(std::move(a), std::move(b)) ? "kept" : "changed");
        };
        auto fused = [&](StringSpace& space, ByteString&, ByteString& i) {
          bool kept = upper ? first_character_kept_by_upper_case(space, i)
                            : first_character_kept_by_lower_case(space, i);
          return std::string(kept ? "kept" : "changed");
        };
        EXPECT_EQ(outcome_of(100, "", item, free, fused), outcome_of(100, "", item, free, steps));
      }
    }
  }
}

TEST(StringOps, TheFusedAppendChargesAndFailsAsItsSteps) {
  const int kSize = 70000;
  auto steps = [](int code) {
    return [code](StringSpace& space, ByteString& v, ByteString& i) {
      ByteString t1 = concat(space, v, i);
      ByteString t2 = one_byte_string(space, code);
      // At the peak the joined text, the one-byte string and the final result are charged
      // together, on top of the variable and the item.
      assign(space, v, concat(space, std::move(t1), std::move(t2)));
      return std::string(v.view());
    };
  };
  auto fused = [](int code) {
    return [code](StringSpace& space, ByteString& v, ByteString& i) {
      append_with_byte(space, v, i, code);
      return std::string(v.view());
    };
  };
  // The large values lie around the length limit: 32,759 + 7 + 1 is 32,767 and allowed, 32,766 + 1
  // + 1 is one byte too long. Codes 256 and -1 make the middle step raise.
  for (std::size_t before : {0, 1, 9, 32759, 32765, 32766, 32767}) {
    for (std::size_t added : {0, 1, 2, 7}) {
      for (int code : {13, 0, 255, 256, -1}) {
        std::size_t joined = before + added;
        // `first` is the charge for the joined text and `second` that for the final one. For 9 + 2
        // bytes both are 14, which gives free amounts of 13, 14, 17, 18, 31, 32 and 210,000.
        int first = StringSpace::string_cost(joined);
        int second = StringSpace::string_cost(joined + 1);
        // Just below and at each point where one of the steps takes room, and plenty.
        for (int free : {first - 1, first, first + 3, first + 4, first + 4 + second - 1,
                         first + 4 + second, 3 * kSize}) {
          // Two empty strings join at no cost, so `first - 1` would be -1.
          if (free < 0) continue;
          SCOPED_TRACE(testing::Message() << before << " + " << added << " bytes, code " << code
                                          << ", " << free << " bytes free");
          std::string variable(before, 'v');
          std::string item(added, 'i');
          // Adding `free` to the size leaves room for the longest variable and item, whatever
          // amount is to stay free.
          int size = kSize + free;
          EXPECT_EQ(outcome_of(size, variable, item, free, fused(code)),
                    outcome_of(size, variable, item, free, steps(code)));
        }
      }
    }
  }
}

TEST(StringOps, TheFusedAppendMayAppendAVariableToItself) {
  StringSpace space;
  ByteString v = ByteString::copy_of(space, "ab");
  // The item is the variable itself, so its old bytes must be read before they are replaced: "ab"
  // becomes "abab!", then 5 + 5 + 1 = 11 bytes.
  append_with_byte(space, v, v, '!');
  append_with_byte(space, v, v, '?');
  EXPECT_EQ(v.view(), "abab!abab!?");
  EXPECT_EQ(space.used(), StringSpace::string_cost(11));
}

// Without a bound, a summary grows past 32,767 bytes a tail at a time, in place or into a new
// buffer when another string shares its own, and the strings that share a buffer keep their
// bytes.
TEST(StringOps, WithoutABoundTheAppendGrowsPastTheLongestString) {
  StringSpace space;
  // Lifts both limits, the length of a string and the total room. The loop reaches 5,000 times 15,
  // or 75,000 bytes.
  space.set_up_unbounded();
  ByteString summary;
  ByteString item = ByteString::copy_of(space, "Z 1024 DSZ.COM");
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    append_with_byte(space, summary, item, 13);
    expected += "Z 1024 DSZ.COM\r";
  }
  ByteString shared = concat(space, summary, "");  // the same bytes, sharing the buffer
  append_with_byte(space, summary, item, 13);
  // Compared before `expected` grows, since `shared` must still hold the text from before the last
  // append.
  EXPECT_EQ(shared.view(), expected);
  expected += "Z 1024 DSZ.COM\r";
  EXPECT_EQ(summary.view(), expected);
  EXPECT_GT(summary.size(), StringSpace::kMaxLength);
  EXPECT_EQ(concat(space, summary, summary).size(), 2 * summary.size());
  EXPECT_EQ(space.used(), 0) << "nothing is charged without a bound";
}

}  // namespace
}  // namespace velko
