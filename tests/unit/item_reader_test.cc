#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "support/item_list.h"

namespace velko {
namespace {

using test_support::read_all_items;
using Items = std::vector<std::string>;

struct ScanCase {
  std::string bytes;
  Items items;
  ErrorNumber error = ErrorNumber::none;
};

const std::string kCtrlZ = "\x1A";

const ScanCase kScans[] = {
    // Line ends: CR LF, CR alone, none at the end.
    {"A\r\nB\r\n", {"A", "B"}},
    {"A\r\nB", {"A", "B"}},
    {"A\rB\r", {"A", "B"}},
    {"A\r\n\r\n", {"A", ""}},
    {"\r\n", {""}},
    {"", {}},
    // A line feed alone does not end an item: it joins the text on either side.
    {"A\nB\nC\n", {"ABC"}},
    {"A\n\rB\r\n", {"AB"}},
    {"A\n\n\n\rB\r", {"AB"}},
    {"\nA\r\n", {"A"}},
    // Commas and blanks.
    {"A , B\r\n", {"A", "B"}},
    {"  A  ,  B  \r\n", {"A", "B"}},
    {"A ,\r\n", {"A", ""}},
    {"A ,", {"A"}},
    {"A , ", {"A"}, ErrorNumber::input_past_end_of_file},
    {"   ", {}, ErrorNumber::input_past_end_of_file},
    {"  \r\n", {""}},
    {",,", {"", ""}},
    // Tabs are kept, but lead no item.
    {"\tA\t\r\n", {"A\t"}},
    // A quote after them quotes a plain item: what follows the closing quote is lost, and a
    // comma between the quotes still ends the item.
    {"\t \"Q\" lost\r\n", {"Q"}},
    {"\t \"Q,R\" S\r\n", {"Q", "R\" S"}},
    // Quotes.
    {"\"A,B\" , C\r\n", {"A,B", "C"}},
    {"\"AB\"CD\r\n", {"AB", "CD"}},
    {"\"AB", {"AB"}},
    {"A\"B\"C\r\n", {"A\"B\"C"}},
    {"\"two\r\nlines\"\r\nnext\r\n", {"two\r\nlines", "next"}},
    {"\"\" , x\r\n", {"", "x"}},
    {"\"A\"   \r\n", {"A"}},
    {"\"A\"\rB", {"A", "B"}},
    // NUL is dropped everywhere; byte 26 ends the data for good.
    {std::string("A\0B\r\n\"C\0D\"", 10), {"AB", "CD"}},
    // Long runs of NUL, as a crash leaves them, over buffer edges: in an item, in quotes, alone
    // on a line, before a line end and its line feed, and at the end of the data.
    {"A" + std::string(1500, '\0') + "B\r\n", {"AB"}},
    {"\"" + std::string(1030, '\0') + std::string("Q,\0\0R", 6) + std::string(9, '\0') + "\"\r\n",
     {"Q,R"}},
    {std::string(511, '\0') + "\r\n" + std::string(513, '\0') + "\r" + std::string(8, '\0') + "\n",
     {"", "", ""}},
    {"A\r" + std::string(700, '\0'), {"A", ""}},
    {std::string(3000, '\0'), {""}},
    {std::string(1025, '\0') + kCtrlZ + "B\r\n", {""}},
    {"  " + std::string(600, '\0') + "  , X\n" + std::string(600, '\0') + "Y\r\n", {"", "XY"}},
    {"AB" + kCtrlZ + "CD\r\n", {"AB"}},
    {kCtrlZ, {}},
    {"A\r\n" + kCtrlZ + "B\r\n", {"A"}},
    // Bytes 128 to 255 are plain bytes.
    {"\xE9t\xE9,\xFF\r\n", {"\xE9t\xE9", "\xFF"}},
};

// Each case read whole and a few bytes at a time, so that every buffer edge falls elsewhere,
// in a run with `options`.
void expect_scans(std::span<const ScanCase> cases, RunOptions options = {}) {
  for (const ScanCase& c : cases) {
    for (std::size_t limit : {512, 1, 2, 3, 5}) {
      SCOPED_TRACE(testing::Message()
                   << testing::PrintToString(c.bytes) << " read " << limit << " bytes at a time");
      test_support::ItemList got = read_all_items(c.bytes, limit, options);
      EXPECT_EQ(got.items, c.items);
      EXPECT_EQ(got.error, c.error);
    }
  }
}

TEST(ItemReader, ScansItemsByTheCommaAndQuoteRules) {
  expect_scans(kScans);
}

// Under --lf a line feed ends a line wherever a carriage return does; a CR LF pair is still one
// line end, and a quoted item gathers line feeds as it gathers carriage returns.
const ScanCase kLineFeedScans[] = {
    {"A\nB\n", {"A", "B"}},
    {"A\nB", {"A", "B"}},
    {"A\r\nB\nC\rD\n", {"A", "B", "C", "D"}},
    {"A\n\rB\r\n", {"A", "", "B"}},
    {"A\n\n", {"A", ""}},
    {"  \n", {""}},
    {"A ,\n", {"A", ""}},
    {"\"two\nlines\"\nnext\n", {"two\nlines", "next"}},
    {"\"A\"   \nB\n", {"A", "B"}},
    {std::string(511, 'x') + "\r\nnext\n", {std::string(511, 'x'), "next"}},
    {std::string(511, 'x') + "\n\r\n", {std::string(511, 'x'), ""}},
};

TEST(ItemReader, UnderLineFeedsALineFeedEndsALine) {
  expect_scans(kLineFeedScans, {.line_feeds = true});
}

// Under --large an item, plain or quoted, may be of any length.
TEST(ItemReader, UnderLargeAnItemHasNoLengthLimit) {
  std::string long_item(100000, 'a');
  EXPECT_EQ(read_all_items(long_item + "\r\nB\r\n", 512, {.large = true}).items,
            (Items{long_item, "B"}));
  EXPECT_EQ(read_all_items("\"" + long_item + "\"", 512, {.large = true}).items,
            (Items{long_item}));
}

TEST(ItemReader, LineFeedAfterTheBufferEdgeBelongsToTheReturn) {
  // CR is the 512th byte and LF the 513th: the LF comes with the next refill.
  std::string bytes = std::string(511, 'x') + "\r\nnext\r\n";
  EXPECT_EQ(read_all_items(bytes).items, (Items{std::string(511, 'x'), "next"}));
}

TEST(ItemReader, GivesBackTheByteAfterAQuoteAcrossARefill) {
  std::string bytes = "\"" + std::string(510, 'q') + "\"Z\r\n";  // Z is the 513th byte
  EXPECT_EQ(read_all_items(bytes).items, (Items{std::string(510, 'q'), "Z"}));
}

TEST(ItemReader, LimitsTheScannedTextTo32766Bytes) {
  // The scanned text and its terminator may take 32,767 bytes; trailing blanks count.
  EXPECT_EQ(read_all_items(std::string(32766, 'a') + "\r\n").items.at(0).size(), 32766u);
  EXPECT_EQ(read_all_items(std::string(32767, 'a') + "\r\n").error,
            ErrorNumber::illegal_function_call);
  EXPECT_EQ(read_all_items("a" + std::string(32766, ' ') + "\r\n").error,
            ErrorNumber::illegal_function_call);
  // The opening quote counts; NUL bytes and line feeds are not gathered.
  EXPECT_EQ(read_all_items("\"" + std::string(32766, 'a') + "\"").error,
            ErrorNumber::illegal_function_call);
  EXPECT_EQ(read_all_items(std::string(40000, '\n') + "a\r\n").items, (Items{"a"}));
  EXPECT_EQ(read_all_items(std::string(100000, 'a')).error, ErrorNumber::illegal_function_call);
}

}  // namespace
}  // namespace velko
