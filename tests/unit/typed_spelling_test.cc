#include "runtime/files/typed_spelling.h"

#include <gtest/gtest.h>

namespace velko {
namespace {

struct Spelling {
  const char* name;  // as the program opens it
  const char* command_line;
  const char* typed;
};

const Spelling kSpellings[] = {
    {"DSZLOG.1", "dszlog.1", "dszlog.1"},
    {"DSZLOG.1U", "DszLog.1", "DszLog.1U"},
    {"LOGS/TRANSFERS/DSZ.1D", "logs/transfers/dsz.1", "logs/transfers/dsz.1D"},
    {"MY LOG.1 U", "my log.1 ", "my log.1 U"},
    {"LOG.1", "   log.1", "log.1"},     // the blanks the program skips
    {"\tLOG.1", "\tlog.1", "\tlog.1"},  // a tab it keeps
    {"LOG.1", "log.2", "log.1"},        // as far as the two agree
    {"OTHER.1", "log.1", "OTHER.1"},
    {"LOG.1", "", "LOG.1"},
    {"", "log.1", ""},
};

TEST(TypedSpelling, TheLettersOfTheCommandLineKeepTheirCase) {
  for (const Spelling& s : kSpellings) {
    EXPECT_EQ(typed_spelling(s.name, s.command_line), s.typed)
        << s.name << " from " << s.command_line;
  }
}

// The typed spelling ends at the first byte where the name and the command line part: bytes
// that agree again after it are not the user's spelling of them.
TEST(TypedSpelling, StopsAtTheFirstByteWhereTheyDiffer) {
  const Spelling kParted[] = {
      {"LAG.1", "log.1", "lAG.1"},
      {"LOG.1U", "log.2u", "log.1U"},
      {"LOGS/DSZ.1", "logz/dsz.1", "logS/DSZ.1"},
  };
  for (const Spelling& s : kParted) {
    EXPECT_EQ(typed_spelling(s.name, s.command_line), s.typed)
        << s.name << " from " << s.command_line;
  }
}

}  // namespace
}  // namespace velko
