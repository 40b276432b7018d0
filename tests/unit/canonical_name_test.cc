#include "runtime/files/canonical_name.h"

#include <gtest/gtest.h>

#include "runtime/errors/raise_error.h"
#include "support/raised.h"

namespace velko {
namespace {

using test_support::error_of;

struct NameCase {
  const char* typed;
  const char* canonical;  // or null when the name is refused
  ErrorNumber error = ErrorNumber::none;
};

// The current directory is /logs, which is C:\LOGS.
const NameCase kNames[] = {
    // Reduction to upper case and the 8.3 shape.
    {"log.1", "C:\\LOGS\\LOG.1"},
    {"LOG.1U", "C:\\LOGS\\LOG.1U"},
    {"LOG.123U", "C:\\LOGS\\LOG.123"},
    {"ABCDEFGHIJ", "C:\\LOGS\\ABCDEFGH.IJ"},
    {"ABCDEFGHIJKLU", "C:\\LOGS\\ABCDEFGH.IJK"},
    {"ABCDEFGH.", "C:\\LOGS\\ABCDEFGH."},
    {"\xE9t\xE9.log", "C:\\LOGS\\\xE9T\xE9.LOG"},
    {"my log.1", "C:\\LOGS\\MY LOG.1"},
    {"EXTRALONGNAME.TXT", nullptr, ErrorNumber::bad_file_name},
    {"A.B.C", nullptr, ErrorNumber::bad_file_name},
    // Separators stay as typed; dot components work across the current directory.
    {"sub/log.1", "C:\\LOGS\\SUB/LOG.1"},
    {"..\\F", "C:\\F"},
    {".\\x\\..\\y", "C:\\LOGS\\Y"},
    {"..\\..", nullptr, ErrorNumber::bad_file_name},
    {"sub\\..", "C:\\LOGS\\"},
    {".", "C:\\LOGS\\"},
    {".F", nullptr, ErrorNumber::bad_file_name},
    {"...", nullptr, ErrorNumber::bad_file_name},
    {"\\tmp\\x", "C:\\TMP\\X"},
    {"/", "C:/"},
    // Drives: only C has a current directory.
    {"c:log.1", "C:\\LOGS\\LOG.1"},
    {"C:", "C:\\LOGS\\"},
    {"A:\\LOG.1", "A:\\LOG.1"},
    {"A:", nullptr, ErrorNumber::device_unavailable},
    {"a:log", nullptr, ErrorNumber::device_unavailable},
    // Refused bytes, anywhere; wildcards only in the last component.
    {"", nullptr, ErrorNumber::bad_file_name_or_number},
    {"\tLOG.1", nullptr, ErrorNumber::bad_file_name},
    {"LOG,1", nullptr, ErrorNumber::bad_file_name},
    {"LOG.1\"", nullptr, ErrorNumber::bad_file_name},
    {"L+G", nullptr, ErrorNumber::bad_file_name},
    {"L[1]", nullptr, ErrorNumber::bad_file_name},
    {"L|1", nullptr, ErrorNumber::bad_file_name},
    {"LOG.12345:", nullptr, ErrorNumber::bad_file_name},
    {"LOG.*", nullptr, ErrorNumber::bad_file_name},
    {"L?G", nullptr, ErrorNumber::bad_file_name},
    {"*\\LOG.1", "C:\\LOGS\\*\\LOG.1"},
};

TEST(CanonicalName, ReducesTypedNames) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.typed);
    if (c.canonical) {
      EXPECT_EQ(canonical_name(c.typed, {"logs"}).text, c.canonical);
    } else {
      EXPECT_EQ(error_of([&] { canonical_name(c.typed, {"logs"}); }), c.error);
    }
  }
}

// "C:\LOGS\" and 13 directories of nine bytes are 125 bytes; the last component makes 129
// or 130.
TEST(CanonicalName, TheFullNameHoldsAtMost129Bytes) {
  std::string directories;
  for (int i = 0; i < 13; ++i)
    directories += "ABCDEFGH\\";
  EXPECT_EQ(canonical_name(directories + "ABCD", {"logs"}).text.size(), 129u);
  EXPECT_EQ(error_of([&] { canonical_name(directories + "ABCDE", {"logs"}); }),
            ErrorNumber::bad_file_name);
}

// The names that host entries answer to besides their own.
TEST(CanonicalName, AnEntryAnswersToItsReducedName) {
  struct {
    const char* entry;
    const char* reduced;  // or null for none
  } const rows[] = {
      {"dsz.1", "DSZ.1"},
      {"longname1", "LONGNAME.1"},
      {"transfers", "TRANSFER.S"},
      {"dszlog.1234", "DSZLOG.123"},
      {"My Log", "MY LOG"},
      {"\xE9t\xE9.log", "\xE9T\xE9.LOG"},
      {"a*b?", "A*B?"},  // wildcards are ordinary bytes in a directory's name
      {"report.final.txt", nullptr},
      {"transfers.lo", nullptr},  // the inserted dot and the written one
      {".profile", nullptr},
      {"a,b", nullptr},
      {"tab\there", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entry);
    std::optional<std::string> reduced = reduced_name(row.entry);
    EXPECT_EQ(reduced.has_value(), row.reduced != nullptr);
    if (reduced && row.reduced) {
      EXPECT_EQ(*reduced, row.reduced);
    }
  }
}

// The rule a component breaks, for the hint that names it: none exactly when the component
// has a reduced name, and the first that applies when it has none.
TEST(CanonicalName, AComponentWithoutAReducedNameSaysWhichRuleItBreaks) {
  struct {
    const char* component;
    NameFault fault;
    char byte;
  } const rows[] = {
      {"dszlog.1", NameFault::none, 0},
      {"longname1", NameFault::none, 0},
      {"abcdefgh.txt", NameFault::none, 0},
      {"a*b?", NameFault::none, 0},
      {"transfers.log", NameFault::long_base, 0},
      {"transfers.lo", NameFault::long_base, 0},
      {"report.final.txt", NameFault::second_dot, 0},
      {"a.b.c", NameFault::second_dot, 0},
      {".profile", NameFault::leading_dot, 0},
      {"...", NameFault::leading_dot, 0},
      {".a,b", NameFault::leading_dot, 0},  // the first rule that applies
      {"a,b", NameFault::refused_byte, ','},
      {"tab\there", NameFault::refused_byte, '\t'},
      {"long,name.with.dots", NameFault::refused_byte, ','},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.component);
    ComponentFault fault = component_fault(row.component, false);
    EXPECT_EQ(fault.fault, row.fault);
    EXPECT_EQ(fault.byte, row.byte);
    EXPECT_EQ(fault.fault == NameFault::none, reduced_name(row.component).has_value());
  }
  EXPECT_EQ(component_fault("a*b?", true).fault, NameFault::refused_byte);  // the last one
  EXPECT_EQ(component_fault("a*b?", true).byte, '*');
  EXPECT_EQ(component_fault("..", true).fault, NameFault::none);
}

TEST(CanonicalName, TheCurrentDirectoryStandsAsItsReducedNames) {
  std::vector<std::string> deep = {"home",     "sysop",       "transfer-logs",
                                   "node-one", "my.long.dir", ".config"};
  EXPECT_EQ(canonical_name("dsz.1", deep).text,
            "C:\\HOME\\SYSOP\\TRANSFER.-LO\\NODE-ONE\\MY.LONG.DIR\\.CONFIG\\DSZ.1");
  // A component with no reduced name stands in full, and can still make the name too long.
  std::vector<std::string> unshaped = {std::string(120, 'x') + ".a.b"};
  EXPECT_EQ(error_of([&] { canonical_name("dsz.1", unshaped); }), ErrorNumber::bad_file_name);
}

}  // namespace
}  // namespace velko
