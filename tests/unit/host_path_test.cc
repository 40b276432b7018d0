#include "runtime/files/host_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "runtime/errors/raise_error.h"
#include "runtime/files/canonical_name.h"
#include "support/fake_host.h"

namespace velko {
namespace {

constexpr FileMode kIn = FileMode::input;
constexpr FileMode kOut = FileMode::output;

// The directory /w, the current one, as a Linux user fills it. Where two entries compete,
// the one later in byte order is made first, so the fake lists it first.
void fill(FakeHost& host) {
  host.set_current_directory("/w");
  for (const char* file : {"/w/dszlog.1", "/w/DszLog.1",              // typed and mixed
                           "/w/log.2", "/w/LOG.2",                    // canonical and small
                           "/w/log.3", "/w/Log.3",                    // upper-cased, twice
                           "/w/longname1", "/w/longname1u",           // reduced
                           "/w/reports-2024-b", "/w/reports-2024-a",  // reduced, twice
                           "/w/draft.txt.bak",                        // no reduced name
                           "/w/transfers/dsz.1"}) {
    host.add_file(file, "");
  }
}

struct Lookup {
  const char* typed;  // the name as the user typed it
  FileMode mode;
  const char* path;  // where it is, or null for an error
  int listings;      // how often a directory was listed to find it
  ErrorNumber error = ErrorNumber::none;
  int listing_refused = 0;  // the errno with which the first listing is refused
};

const Lookup kLookups[] = {
    // The first step that finds an entry decides; a listing only when the spellings fail.
    {"dszlog.1", kIn, "/w/dszlog.1", 0},
    {"DSZLOG.1", kIn, "/w/DszLog.1", 1},
    {"Log.2", kIn, "/w/LOG.2", 0},
    {"LOG.3", kIn, "/w/Log.3", 1},
    {"LONGNAME.1", kIn, "/w/longname1", 1},
    {"longname1", kIn, "/w/longname1", 0},
    {"REPORTS-.202", kIn, "/w/reports-2024-a", 1},
    {"DRAFT.TXT", kIn, "/w/DRAFT.TXT", 1},  // draft.txt.bak answers to no reduced name
    {"missing", kIn, "/w/MISSING", 1},
    // An output takes no entry that only reduces to its name, and is created beside it.
    {"LONGNAME.1U", kOut, "/w/LONGNAME.1U", 1},
    {"LONGNAME.1U", kIn, "/w/longname1u", 1},
    {"longname1u", kOut, "/w/longname1u", 0},
    {"log.3", kOut, "/w/log.3", 0},
    {"LOG.3", kOut, "/w/Log.3", 1},
    // Directories along the path are found by every step, for an output too.
    {"transfers/dsz.1", kIn, "/w/transfers/dsz.1", 0},
    {"TRANSFER.S/DSZ.1", kIn, "/w/transfers/dsz.1", 2},
    {"\\W\\TRANSFER.S\\DSZ.1U", kOut, "/w/transfers/DSZ.1U", 3},
    {"nodir/dsz.1", kIn, nullptr, 1, ErrorNumber::path_not_found},
    {"dszlog.1/x", kIn, nullptr, 1, ErrorNumber::path_not_found},
    {"transfers/", kIn, "/w/transfers/", 0},
    // A directory the user may search but not list: a spelling that is there is found, and a
    // name that needs the listing is an access error.
    {"dszlog.1", kIn, "/w/dszlog.1", 0, ErrorNumber::none, EACCES},
    {"Log.2", kOut, "/w/LOG.2", 0, ErrorNumber::none, EACCES},
    {"LOG.3", kIn, nullptr, 1, ErrorNumber::path_file_access_error, EACCES},
    {"NEW.1U", kOut, nullptr, 1, ErrorNumber::path_file_access_error, EPERM},
    {"TRANSFER.S/DSZ.1", kIn, nullptr, 1, ErrorNumber::path_file_access_error, EACCES},
    // Any other refusal leaves the canonical spelling for the open to try and report.
    {"LOG.3", kIn, "/w/LOG.3", 1, ErrorNumber::none, EIO},
};

// The host path found, as a path from the root: a name relative to the current directory /w
// is found relative to it.
std::string from_root(const std::string& path) {
  return path.starts_with('/') ? path : "/w/" + path;
}

TEST(HostPath, EachComponentIsTheEntryTheFirstStepFinds) {
  for (const Lookup& row : kLookups) {
    SCOPED_TRACE(testing::Message() << row.typed << (row.mode == kOut ? " for output" : ""));
    FakeHost host;
    fill(host);
    if (row.listing_refused) host.fail(HostCall::list_directory, 1, row.listing_refused);
    try {
      std::string path =
          from_root(find_file(host, canonical_name(row.typed, {"w"}), row.mode).path);
      EXPECT_EQ(row.error, ErrorNumber::none) << "found " << path;
      if (row.path) {
        EXPECT_EQ(path, row.path);
      }
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number, row.error);
    }
    EXPECT_EQ(host.calls(HostCall::list_directory), row.listings);
  }
}

// The current directory is where a relative name starts: it is never looked up by its name,
// which its canonical form may not even lead back to.
TEST(HostPath, TheCurrentDirectoryIsWhereARelativeNameStarts) {
  FakeHost host;
  host.add_file("/home/A Long User Name/logs/dsz.1", "");
  host.add_file("/home/A Long U.ser/logs/dsz.1", "");  // what C:\HOME\A LONG U.SER looks up
  host.set_current_directory("/home/A Long User Name/logs");
  CanonicalName name = canonical_name("dsz.1", {"home", "A Long User Name", "logs"});
  EXPECT_EQ(name.text, "C:\\HOME\\A LONG U.SER\\LOGS\\DSZ.1");
  EXPECT_EQ(find_file(host, name, kIn).path, "dsz.1");
  EXPECT_EQ(host.calls(HostCall::list_directory), 0);
  EXPECT_EQ(host.calls(HostCall::open_file), 1);
  CanonicalName up = canonical_name("..\\logs\\dsz.1", {"home", "A Long User Name", "logs"});
  EXPECT_EQ(find_file(host, up, kIn).path, "../logs/dsz.1");
}

// The spellings of the last component are tried by opening them: a spelling that opens is
// the entry, with no look at it; a look is made only when the open's refusal leaves open
// whether the entry is there. What is found is the table's.
TEST(HostPath, ASpellingThatOpensIsFoundByItsOpenAlone) {
  struct Case {
    const char* typed;
    FileMode mode;
    int fail_open;   // the errno with which the first open is refused, or 0
    int opens;       // open_file calls while finding it
    int looks;       // find_entry calls
    bool opened;     // the answer holds the open of the path found
    int open_error;  // and that open's errno
  } const cases[] = {
      {"dszlog.1", kIn, 0, 1, 0, true, 0},            // as typed
      {"Log.2", kOut, 0, 2, 0, true, 0},              // canonical, after the typed one
      {"transfers/dsz.1", kIn, 0, 1, 0, true, 0},     // a directory as typed too
      {"TRANSFER.S/DSZ.1", kIn, 0, 2, 1, false, 0},   // a directory by its 8.3 form
      {"LOG.3", kIn, 0, 1, 0, false, 0},              // in the listing: opened later
      {"missing", kOut, 0, 2, 0, true, ENOENT},       // to be created
      {"dszlog.1", kIn, EACCES, 1, 1, true, EACCES},  // there, and refused
      {"dszlog.1", kIn, EIO, 1, 1, true, EIO},        // the same: reported, not retried
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << (c.fail_open ? " refused" : ""));
    FakeHost host;
    fill(host);
    if (c.fail_open) host.fail(HostCall::open_file, 1, c.fail_open);
    FoundFile found = find_file(host, canonical_name(c.typed, {"w"}), c.mode);
    EXPECT_EQ(host.calls(HostCall::open_file), c.opens);
    EXPECT_EQ(host.calls(HostCall::find_entry), c.looks);
    ASSERT_EQ(found.opened.has_value(), c.opened);
    if (c.opened) {
      EXPECT_EQ(found.opened->error, c.open_error);
      if (found.opened->ok()) host.close_file(found.opened->value);
    }
    EXPECT_EQ(host.open_handles(), 0) << "an open that was not the answer was left open";
  }
}

// Where several entries tie at the step that finds them, the first in byte order wins,
// whatever order the directory lists them in; an earlier step wins over byte order. Each pair
// is made in both orders.
TEST(HostPath, TiesGoToTheFirstInByteOrderWhateverTheListing) {
  struct {
    const char* typed;
    const char* one;
    const char* other;
    const char* path;
  } const rows[] = {
      {"LOG.3", "/w/log.3", "/w/Log.3", "/w/Log.3"},  // upper-cased
      {"REPORTS-.202", "/w/reports-2024-b", "/w/reports-2024-a", "/w/reports-2024-a"},  // reduced
      {"TRANSFER.S", "/w/TRANSFERS", "/w/transfer.s", "/w/transfer.s"},  // upper-cased first
      {"TRANSFER.S/DSZ.1", "/w/transfers/dsz.1", "/w/Transfers/dsz.1", "/w/Transfers/dsz.1"},
  };
  for (const auto& row : rows) {
    for (bool one_first : {true, false}) {
      const char* made_first = one_first ? row.one : row.other;
      SCOPED_TRACE(testing::Message() << row.typed << ", " << made_first << " made first");
      FakeHost host;
      host.set_current_directory("/w");
      host.add_file(made_first, "");
      host.add_file(one_first ? row.other : row.one, "");
      EXPECT_EQ(from_root(find_file(host, canonical_name(row.typed, {"w"}), kIn).path), row.path);
    }
  }
}

// A directory along the path is never opened, so a refusal to list it that the open of the
// last component would have met and reported is reported as that open's refusal would be.
TEST(HostPath, ARefusedListingOfADirectoryAlongThePathIsReported) {
  struct {
    const char* typed;
    FileMode mode;
    int refused;
    ErrorNumber error;
  } const rows[] = {
      {"TRANSFER.S/DSZ.1", kIn, EIO, ErrorNumber::device_io_error},
      {"TRANSFER.S/DSZ.1U", kOut, EIO, ErrorNumber::device_io_error},
      {"TRANSFER.S/DSZ.1", kIn, ENOTDIR, ErrorNumber::path_not_found},
      {"TRANSFER.S/DSZ.1", kIn, EMFILE, ErrorNumber::file_not_found},
      {"TRANSFER.S/DSZ.1U", kOut, EMFILE, ErrorNumber::too_many_files},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.typed << " refused with " << strerrorname_np(row.refused));
    FakeHost host;
    fill(host);
    host.fail(HostCall::list_directory, 1, row.refused);
    try {
      std::string path = find_file(host, canonical_name(row.typed, {"w"}), row.mode).path;
      ADD_FAILURE() << "found " << path;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number, row.error);
    }
    EXPECT_EQ(host.calls(HostCall::list_directory), 1) << "nothing is looked for below it";
  }
}

}  // namespace
}  // namespace velko
