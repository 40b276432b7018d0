// Inputs from fuzzing, run through the fuzz targets' own checks. The fuzzers found no fault;
// these are the inputs that reach what the other tests do not: reads that run out of the
// string space while an item is held, current directories that are not 8.3-shaped, and
// terminals that are wider than the console's grid.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canonical_name_check.h"
#include "item_reader_check.h"
#include "runtime/strings/string_space.h"

#ifdef VELKO_FUZZ_CONSOLE
#include "console_check.h"
#endif

namespace velko {
namespace {

using fuzzing::ItemReadSetup;

// Room for the source file's record and `bytes` more.
int space_for(int bytes) {
  return StringSpace::record_cost(9) + bytes;
}

struct ItemReadCase {
  const char* what;
  std::string file;
  ItemReadSetup setup;
};

const ItemReadCase kItemReads[] = {
    {"the second item does not fit beside the first",
     std::string(30000, 'a') + "," + std::string(30500, 'b'),
     {{512, 64, 300}, StringSpace::kDefaultSize}},
    {"a quoted item runs out of a small space across refills",
     "\"" + std::string(300, 'q') + "\r\n" + std::string(300, 'r') + "\"",
     {{512, 7, 300}, space_for(400)}},
    {"line feeds and NUL dropped, then no room beside the held item",
     std::string("abc\n\n\0def,ghij\r\n", 16),
     {{512, 1, 2}, space_for(8)}},
    {"an overlong item after a held one",
     "first," + std::string(40000, 'x'),
     {{512, 1, 511}, StringSpace::kDefaultSize}},
    {"line feeds as line ends, a CR LF pair over every buffer edge and a quoted line feed",
     "A\r\nb\n\r\"q\nr\"  \n" + std::string(505, 'x') + "\r\n,\n" + std::string(30, '\n'),
     {{512, 1, 2, 3, 7}, space_for(700), true}},
};

TEST(FuzzRegression, ItemReads) {
  for (const ItemReadCase& c : kItemReads) {
    EXPECT_EQ(fuzzing::check_item_reads(c.file, c.setup), "") << c.what;
  }
}

struct NameCase {
  std::vector<std::string> current_directory;
  const char* typed;
};

const NameCase kNames[] = {
    {{"my.long.dir", "Sub"}, "..\\..\\x"},
    {{"my.long.dir", "Sub"}, "..\\y.txt"},
    {{"LOGS", "A B"}, "sub/../.\\abcdefghijklmno"},
    {{}, "\\a/b\\..\\..\\"},
    {{"LOGS"}, "c:*\\x\\..\\.."},
    {{"transfers", "A Long User Name"}, "log.1"},
};

TEST(FuzzRegression, Names) {
  for (const NameCase& c : kNames) {
    EXPECT_EQ(fuzzing::check_name({c.current_directory, c.typed}), "") << c.typed;
  }
}

#ifdef VELKO_FUZZ_CONSOLE
// Inputs for the console check (see console_check.h).
std::string header(int kind, int rows, int row, int column, int extra_columns) {
  return {static_cast<char>(kind), static_cast<char>(rows - 2), static_cast<char>(row - 1),
          static_cast<char>(column - 1),
          static_cast<char>(extra_columns ? 224 + extra_columns : 0)};
}
std::string print_text(const std::string& s) {
  return std::string{0, static_cast<char>(s.size())} + s;
}
std::string print_line(const std::string& s) {
  return std::string{3, static_cast<char>(s.size())} + s;
}
std::string set_colour(int foreground, int background) {
  return {5 | (3 << 3), static_cast<char>(foreground + 4), static_cast<char>(background + 4), 0};
}
const std::string kCompare(1, 7);

struct ConsoleCase {
  const char* what;
  std::string input;
};

const ConsoleCase kConsoles[] = {
    {"40 columns on a 56-column terminal without background erase: clears and scrolls",
     header(3 | 8, 6, 6, 41, 16) + set_colour(14, 4) + print_line(std::string(45, 'w')) +
         print_text("\f\tx\x1F\x1F\x1C") + kCompare + print_line("a\nb\rc\vd") +
         print_line(std::string(100, '\xB3'))},
    {"bright and blinking colours on 8 colours, a terminal 20 columns wider",
     header(2, 25, 25, 1, 20) + set_colour(28, 3) + print_text(std::string(81, 'z')) +
         set_colour(9, 15) + print_line("\x01\x7F\xFF") + kCompare + set_colour(32, 0) +
         print_line(std::string(80, '\t'))},
};

TEST(FuzzRegression, Consoles) {
  for (const ConsoleCase& c : kConsoles) {
    EXPECT_EQ(fuzzing::check_console(c.input), "") << c.what;
  }
}
#endif

}  // namespace
}  // namespace velko
