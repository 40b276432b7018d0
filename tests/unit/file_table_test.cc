/*
 * Runs the file table against a fake host and checks what a program would see: the error raised by
 * a bad open, read, write or close, the bytes left on the host, the calls made, and the string
 * space still in use. The error cases are table-driven: a setup brings a fresh host and table into
 * the wanted state, and an action is then expected to raise a given error. The remaining tests
 * follow a file from its open to its close, since much of the behaviour shows up only there:
 * buffered output is written out, old contents are cut, terminal settings go back and the record's
 * charge is returned. Injected faults are addressed by the running count of one kind of host call,
 * so the number of calls made beforehand matters.
 */
#include "runtime/files/file_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "runtime/errors/raise_error.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/string_ops.h"
#include "runtime/strings/string_space.h"
#include "support/fake_host.h"
#include "support/raised.h"

namespace velko {
namespace {

// The tests of buffering rely on this request giving 512 bytes: 512 wait in the buffer and the
// 513th causes a write-out.
constexpr int kBuffer = kDefaultBufferRequest;
constexpr FileMode kIn = FileMode::input;
constexpr FileMode kOut = FileMode::output;

// A file table over a fake host whose current directory is /w, holding /w/SRC, for a run
// whose command line is `command_line`.
struct Files {
  // The host and the string space must stay above the table. Members are built in this order, and
  // the table's constructor is handed both.
  FakeHost host;
  StringSpace strings;
  FileTable table;

  // The table is built before the body runs, so its constructor meets a host that has no files and
  // no current directory yet.
  explicit Files(std::string_view command_line = "", RunOptions options = {})
      : table(host, strings, command_line, options) {
    host.add_file("/w/SRC", "line one\r\nline two\r\n");
    host.add_directory("/w/DIR");
    host.set_current_directory("/w");
  }
};

using test_support::error_of;

// One failure to provoke. The setup runs outside the check for the error, so it must succeed
// itself; the action alone is expected to raise.
struct Row {
  const char* condition;
  std::function<void(Files&)> setup;
  std::function<void(Files&)> action;
  ErrorNumber error;
};

void nothing(Files&) {
}

// Captures by value, because the returned function sits in a static table and runs long after
// these arguments are gone.
auto opening(std::string name, int number, FileMode mode, int buffer = kBuffer) {
  return [=](Files& f) { f.table.open(name, number, buffer, mode); };
}

// The count starts at 1 and runs from the making of the host, not from the moment of this call.
// With nth 2, the first such call goes through and the second fails.
auto failing(HostCall call, int error, int nth = 1) {
  return [=](Files& f) { f.host.fail(call, nth, error); };
}

// The same refusal may read differently by mode: EMFILE on an open gives file_not_found for input
// but too_many_files for output, so such errors need a row for both. The rows rely on /w/SRC and
// /w/DIR existing, and on NONE, NEW and NODIR being absent.
const Row kOpenRows[] = {
    {"empty name", nothing, opening("", 1, kIn), ErrorNumber::bad_file_name_or_number},
    {"refused byte", nothing, opening("S;RC", 1, kIn), ErrorNumber::bad_file_name},
    {"another drive's current directory", nothing, opening("B:SRC", 1, kIn),
     ErrorNumber::device_unavailable},
    {"file number 0", nothing, opening("SRC", 0, kIn), ErrorNumber::bad_file_name_or_number},
    {"file number 256", nothing, opening("SRC", 256, kIn), ErrorNumber::bad_file_name_or_number},
    {"file number open", [](Files& f) { f.table.open("SRC", 1, kBuffer, kIn); },
     opening("OTHER", 1, kOut), ErrorNumber::file_already_open},
    {"buffer request 0", nothing, opening("SRC", 1, kIn, 0), ErrorNumber::illegal_function_call},
    {"buffer request -2", nothing, opening("SRC", 1, kIn, -2), ErrorNumber::illegal_function_call},
    {"keyboard for output", nothing, opening("KYBD:", 1, kOut), ErrorNumber::bad_file_mode},
    {"screen for input", nothing, opening("scrn:", 1, kIn), ErrorNumber::bad_file_mode},
    {"printer for input", nothing, opening("LPT1:", 1, kIn), ErrorNumber::bad_file_mode},
    {"printer option", nothing, opening("LPT2:FAST", 1, kOut), ErrorNumber::bad_file_name},
    {"printer that is not there", nothing, opening("LPT1:BIN", 1, kOut),
     ErrorNumber::device_unavailable},
    {"pipe", nothing, opening("PIPE:", 1, kIn), ErrorNumber::device_unavailable},
    {"output named as an open file", [](Files& f) { f.table.open("src", 1, kBuffer, kIn); },
     opening("C:\\W\\SRC", 2, kOut), ErrorNumber::file_already_open},
    {"output to a link to an open file",
     [](Files& f) {
       // ALIAS is a second name for the very file that is open, so comparing names would let this
       // output through. The refusal has to rest on which file the name leads to.
       f.host.add_link("/w/SRC", "/w/ALIAS");
       f.table.open("SRC", 1, kBuffer, kIn);
     },
     opening("ALIAS", 2, kOut), ErrorNumber::file_already_open},
    {"missing directory", nothing, opening("NODIR\\SRC", 1, kIn), ErrorNumber::path_not_found},
    {"a file as a directory", nothing, opening("SRC\\X", 1, kOut), ErrorNumber::path_not_found},
    {"missing file", nothing, opening("NONE", 1, kIn), ErrorNumber::file_not_found},
    {"a directory for input", nothing, opening("DIR", 1, kIn), ErrorNumber::path_file_access_error},
    {"a directory for output", nothing, opening("DIR", 1, kOut),
     ErrorNumber::path_file_access_error},
    {"another drive's root, input", nothing, opening("A:\\SRC", 1, kIn),
     ErrorNumber::file_not_found},
    {"another drive's root, output", nothing, opening("A:\\SRC", 1, kOut),
     ErrorNumber::too_many_files},
    {"access denied, input", failing(HostCall::open_file, EACCES), opening("SRC", 1, kIn),
     ErrorNumber::path_file_access_error},
    {"not permitted, output", failing(HostCall::open_file, EPERM), opening("SRC", 1, kOut),
     ErrorNumber::path_file_access_error},
    {"read-only file system", failing(HostCall::open_file, EROFS), opening("SRC", 1, kOut),
     ErrorNumber::permission_denied},
    {"busy", failing(HostCall::open_file, ETXTBSY), opening("SRC", 1, kOut),
     ErrorNumber::permission_denied},
    {"too many open files, input", failing(HostCall::open_file, EMFILE), opening("SRC", 1, kIn),
     ErrorNumber::file_not_found},
    {"too many open files, output", failing(HostCall::open_file, ENFILE), opening("SRC", 1, kOut),
     ErrorNumber::too_many_files},
    {"unknown unit", failing(HostCall::open_file, ENXIO), opening("SRC", 1, kIn),
     ErrorNumber::device_unavailable},
    {"no medium", failing(HostCall::open_file, ENOMEDIUM), opening("SRC", 1, kIn),
     ErrorNumber::disk_not_ready},
    {"unknown medium", failing(HostCall::open_file, EMEDIUMTYPE), opening("SRC", 1, kIn),
     ErrorNumber::disk_media_error},
    {"I/O error", failing(HostCall::open_file, EIO), opening("SRC", 1, kOut),
     ErrorNumber::device_io_error},
    {"any other refusal, input", failing(HostCall::open_file, EINVAL), opening("SRC", 1, kIn),
     ErrorNumber::file_not_found},
    {"any other refusal, output", failing(HostCall::open_file, EINVAL), opening("SRC", 1, kOut),
     ErrorNumber::too_many_files},
    {"directory full on create", failing(HostCall::create_file, ENOSPC), opening("NEW", 1, kOut),
     ErrorNumber::too_many_files},
    {"quota on create", failing(HostCall::create_file, EDQUOT), opening("NEW", 1, kOut),
     ErrorNumber::too_many_files},
    {"access denied on create", failing(HostCall::create_file, EACCES), opening("NEW", 1, kOut),
     ErrorNumber::path_file_access_error},
    {"read-only file system on create", failing(HostCall::create_file, EROFS),
     opening("NEW", 1, kOut), ErrorNumber::permission_denied},
    {"second open after create", failing(HostCall::open_file, EMFILE, 2), opening("NEW", 1, kOut),
     ErrorNumber::too_many_files},
    {"no room for the record", [](Files& f) { f.strings.take_string_room(f.strings.free() - 500); },
     opening("SRC", 1, kIn), ErrorNumber::out_of_memory},
    // Files of the run that must not be written twice, or by two runs.
    {"standard output is the file", [](Files& f) { f.host.set_standard_output_file("/w/SRC"); },
     opening("SRC", 1, kIn), ErrorNumber::file_already_open},
    {"output to a link to a file closed earlier",
     [](Files& f) {
       f.host.add_link("/w/SRC", "/w/ALIAS");
       f.table.open("SRC", 1, kBuffer, kIn);
       // With the file closed again no handle is left to compare with, so the table must remember
       // which files the run has used. Forgetting them at the close would let the output overwrite
       // the run's own source.
       f.table.close_all_files();
     },
     opening("ALIAS", 2, kOut), ErrorNumber::file_already_open},
    {"output another run writes", [](Files& f) { f.host.lock_elsewhere("/w/SRC"); },
     opening("SRC", 2, kOut), ErrorNumber::permission_denied},
    // Links that are not followed, or lead nowhere.
    {"another user's link in a shared directory",
     [](Files& f) {
       // The flags say, in order, whether the link is the user's own, whether its directory is
       // shared with others, and whether it is part of a loop. Here another user's link lies where
       // others may write, which is the refused combination.
       f.host.add_symbolic_link("/w/SRC", "/w/LINK", {false, true, false});
     },
     opening("LINK", 2, kOut), ErrorNumber::path_file_access_error},
    {"a link that leads nowhere",
     [](Files& f) { f.host.add_symbolic_link("/w/NONE", "/w/LINK", {}); }, opening("LINK", 2, kOut),
     ErrorNumber::path_file_access_error},
    {"a loop of links, input",
     [](Files& f) {
       // The link leads to itself, so following it would never arrive at a file. The third flag
       // makes the host report it as a loop.
       f.host.add_symbolic_link("/w/LOOP", "/w/LOOP", {true, false, true});
     },
     opening("LOOP", 1, kIn), ErrorNumber::path_file_access_error},
    {"a loop of links, output",
     [](Files& f) {
       f.host.add_symbolic_link("/w/LOOP", "/w/LOOP", {true, false, true});
     },
     opening("LOOP", 2, kOut), ErrorNumber::path_file_access_error},
    {"current directory removed", failing(HostCall::current_directory, ENOENT),
     opening("SRC", 1, kIn), ErrorNumber::device_unavailable},
};

TEST(FileTable, OpenRaisesTheErrorOfEachFailure) {
  for (const Row& row : kOpenRows) {
    SCOPED_TRACE(row.condition);
    Files f;
    row.setup(f);
    // Taken after the setup, since some setups leave a file open on purpose. The failed open must
    // bring the count back to this number, not to zero.
    int handles = f.host.open_handles();
    // In the row where file number 1 is taken already, it must still be open after the refusal; in
    // a row that starts with it closed, it must stay closed.
    bool was_open = f.table.is_open(1);
    EXPECT_EQ(error_of([&] { row.action(f); }), row.error);
    // A failed open leaves nothing open and creates nothing it did not have to.
    EXPECT_EQ(f.host.open_handles(), handles);
    EXPECT_EQ(f.table.is_open(1), was_open);
    // No setup opens file number 2, so it can be expected closed whatever the row, including those
    // whose action tries to open it.
    EXPECT_FALSE(f.table.is_open(2));
  }
}

// A link is followed when its own user made it, or when only its directory's owner could
// have; a full name needs no current directory; standard output that is another file, or a
// stream, is left alone.
TEST(FileTable, LinksTheUserMayTrustAreFollowed) {
  struct {
    const char* condition;
    FakeHost::SymbolicLink link;
  } const rows[] = {
      {"the user's own link in a shared directory", {true, true, false}},
      {"another user's link in a private directory", {false, false, false}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.condition);
    Files f;
    f.host.add_file("/w/TARGET", "old");
    f.host.add_symbolic_link("/w/TARGET", "/w/LINK", row.link);
    // Standard output goes to a different file from the link's target, so the check that refuses
    // an output which is also standard output must let this one pass.
    f.host.add_file("/w/SCREEN", "");
    f.host.set_standard_output_file("/w/SCREEN");
    // The fault is set to strike if the current directory is asked for at all. The open below
    // gives a name from the root, so it must succeed without that call; a relative name would
    // raise device_unavailable here.
    f.host.fail(HostCall::current_directory, 1, ENOENT);
    f.table.open("\\W\\LINK", 2, kBuffer, kOut);
    f.table.write_line(2, "new");
    f.table.close_all_files();
    EXPECT_EQ(f.host.contents("/w/TARGET"), "new\r\n");
  }
}

// A link in a file's place is found by the open that refuses it, which is also the first open
// of the output: the host then follows it, or refuses one that may have been planted, and a
// log that is a link is followed at once, as far as the host may follow it.
TEST(FileTable, ALinkIsOpenedOnceAsItselfAndThenFollowedOrRefused) {
  struct {
    const char* condition;
    FileMode mode;
    FakeHost::SymbolicLink link;
    // Both ways it takes two opens: the first refuses to open a link as itself, the second either
    // follows it or is refused.
    int opens;
    ErrorNumber error;
  } const rows[] = {
      {"an output, the user's own link", kOut, {true, true, false}, 2, ErrorNumber::none},
      {"an output, a planted link",
       kOut,
       {false, true, false},
       2,
       ErrorNumber::path_file_access_error},
      {"a log", kIn, {false, false, false}, 2, ErrorNumber::none},
      {"a log, a planted link", kIn, {false, true, false}, 2, ErrorNumber::path_file_access_error},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.condition);
    Files f;
    f.host.add_file("/w/TARGET", "old\r\n");
    f.host.add_symbolic_link("/w/TARGET", "/w/LINK", row.link);
    EXPECT_EQ(error_of([&] { f.table.open("LINK", 2, kBuffer, row.mode); }), row.error);
    EXPECT_EQ(f.host.calls(HostCall::open_file), row.opens);
    // A lookup before the second open would be a wasted call, and would leave a moment in which
    // the entry could change between the look and the open.
    EXPECT_EQ(f.host.calls(HostCall::find_entry), 0) << "the open said that the link is there";
    EXPECT_EQ(f.host.calls(HostCall::create_file), 0);
    EXPECT_EQ(f.table.is_open(2), row.error == ErrorNumber::none);
    f.table.close_all_files();
    EXPECT_EQ(f.host.open_handles(), 0);
  }
}

TEST(FileTable, OpenForOutputCreatesAMissingFileInUpperCase) {
  Files f;
  f.table.open("new.log", 2, kBuffer, kOut);
  f.table.close_all_files();
  // No command line was given, so there is no typed spelling to find and the new file gets the
  // upper-case name.
  EXPECT_TRUE(f.host.exists("/w/NEW.LOG"));
  EXPECT_EQ(f.strings.used(), 0);
}

// The program upper-cases what the user typed; the file table finds the spelling typed, and
// writes no file that only reduces to the output's name.
TEST(FileTable, NamesAreLookedUpAsTheUserTypedThem) {
  // Two files differ in case alone. The program asks for DSZLOG.1, and the command line decides
  // between them: the item read must come from dszlog.1, not from DszLog.1.
  Files f("dszlog.1");
  f.host.add_file("/w/DszLog.1", "mixed\r\n");
  f.host.add_file("/w/dszlog.1", "typed\r\n");
  f.table.open("DSZLOG.1", 1, kBuffer, kIn);
  ByteString item;
  f.table.read_item(1, item);
  EXPECT_EQ(item.view(), "typed");
  f.table.close_all_files();

  Files g("longname.1");
  g.host.add_file("/w/longname.1", "");
  g.host.add_file("/w/longname1u", "kept");  // its reduced name is LONGNAME.1U
  g.table.open("LONGNAME.1", 1, kBuffer, kIn);
  // The output must create a new LONGNAME.1U. Settling for the existing file that reduces to the
  // same name would destroy a file the user never mentioned.
  g.table.open("LONGNAME.1U", 2, kBuffer, kOut);
  g.table.write_line(2, "new");
  g.table.close_all_files();
  EXPECT_EQ(g.host.contents("/w/longname1u"), "kept");
  EXPECT_EQ(g.host.contents("/w/LONGNAME.1U"), "new\r\n");
}

// An open that fails names its file as one that succeeds would: the log as typed, an output as
// the program made its name, and under --long-names the path as it was opened.
TEST(FileTable, AFailedOpenNamesItsFileAsTheUserKnowsIt) {
  struct {
    const char* command_line;
    RunOptions options;
    const char* name;
    FileMode mode;
    // The expected name depends on where the name came from. DSZLOG.1 matches the command line and
    // is reported as typed there, DIR does not and stays as the program made it, and with long
    // names the name passed to the open is reported unchanged.
    const char* named;
  } const rows[] = {
      {"dszlog.1", {}, "DSZLOG.1", kIn, "dszlog.1"},
      {"dszlog.1", {}, "DIR", kOut, "DIR"},
      {"log", {.long_names = true}, "LOG", kIn, "LOG"},
      {"log", {.long_names = true}, "log", kIn, "log"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Files f(row.command_line, row.options);
    try {
      f.table.open(row.name, 1, kBuffer, row.mode);
      // Without this, an open that wrongly succeeded would skip the handler and its check, and the
      // row would pass.
      ADD_FAILURE() << "opened";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.file, row.named);
    }
  }
}

TEST(FileTable, TheRecordIsChargedToTheStringSpaceWhileOpen) {
  Files f;
  f.table.open("SRC", 1, kBuffer, kIn);     // C:\W\SRC: 544 + 8
  f.table.open("OUT.1", 2, kBuffer, kOut);  // C:\W\OUT.1: 544 + 10
  // The charge counts the full path with its drive, not the short name passed in: 552 for the
  // first file and 554 for the second, 1106 together.
  EXPECT_EQ(f.strings.used(), 552 + 554);
  f.table.close_all_files();
  EXPECT_EQ(f.strings.used(), 0);
}

// These rows start with SRC already open for input as number 1. The two tests on an output file
// differ on purpose: asking for its end gives bad_file_mode, while reading an item from it gives
// input_past_end_of_file.
const Row kReadRows[] = {
    {"test of a file never opened", nothing, [](Files& f) { f.table.end_of_file(3); },
     ErrorNumber::bad_file_name_or_number},
    {"test of an output file", [](Files& f) { f.table.open("OUT", 2, kBuffer, kOut); },
     [](Files& f) { f.table.end_of_file(2); }, ErrorNumber::bad_file_mode},
    {"read of file number 0", nothing,
     [](Files& f) {
       ByteString v;
       f.table.read_item(0, v);
     },
     ErrorNumber::bad_file_name_or_number},
    {"read of an output file", [](Files& f) { f.table.open("OUT", 2, kBuffer, kOut); },
     [](Files& f) {
       ByteString v;
       f.table.read_item(2, v);
     },
     ErrorNumber::input_past_end_of_file},
    {"read refused", failing(HostCall::read_file, EACCES), [](Files& f) { f.table.end_of_file(1); },
     ErrorNumber::path_file_access_error},
    {"read while locked", failing(HostCall::read_file, EBUSY),
     [](Files& f) { f.table.end_of_file(1); }, ErrorNumber::permission_denied},
    {"read I/O error", failing(HostCall::read_file, EIO), [](Files& f) { f.table.end_of_file(1); },
     ErrorNumber::device_io_error},
    {"write to file number 300", nothing, [](Files& f) { f.table.write_line(300, "x"); },
     ErrorNumber::bad_file_name_or_number},
    {"write to an input file", nothing, [](Files& f) { f.table.write_line(1, "x"); },
     ErrorNumber::bad_file_mode},
};

TEST(FileTable, ReadsAndWritesRaiseTheErrorOfEachFailureAndTheFileStaysOpen) {
  for (const Row& row : kReadRows) {
    SCOPED_TRACE(row.condition);
    Files f;
    // Opened before the setup, so a fault set for the first read strikes in the action. That also
    // relies on the open reading nothing: an early read would use up the call count.
    f.table.open("SRC", 1, kBuffer, kIn);
    row.setup(f);
    EXPECT_EQ(error_of([&] { row.action(f); }), row.error);
    EXPECT_TRUE(f.table.is_open(1));
  }
}

TEST(FileTable, NothingReachesTheHostUntilTheBufferOverflows) {
  Files f;
  // Longer than anything written below, so a missing truncation would show as a tail of old bytes.
  f.host.add_file("/w/OUT", std::string(2000, 'o'));
  f.table.open("OUT", 2, kBuffer, kOut);
  // 511 letters, a carriage return and a line feed make 513 bytes. The first 512 go to the host,
  // and the line feed stays behind in the buffer.
  f.table.write_line(2, std::string(511, 'a'));  // 513 bytes: the last one overflows
  EXPECT_EQ(f.host.calls(HostCall::write_file), 1);
  // The old contents are cut once, along with the first write-out. The close further down must
  // leave a file that holds exactly the new lines.
  EXPECT_EQ(f.host.calls(HostCall::truncate_file), 1);
  EXPECT_EQ(f.host.contents("/w/OUT"), std::string(511, 'a') + "\r");
  // The buffer now holds the line feed left over and the three bytes of this line, four in all, so
  // the host is not called again before the close.
  f.table.write_line(2, "b");
  EXPECT_EQ(f.host.calls(HostCall::write_file), 1);
  f.table.close_all_files();
  EXPECT_EQ(f.host.contents("/w/OUT"), std::string(511, 'a') + "\r\nb\r\n");
}

TEST(FileTable, AnOutputFileNeverWrittenIsCutAtItsClose) {
  Files f;
  f.host.add_file("/w/OUT", "old contents");
  f.table.open("OUT", 2, kBuffer, kOut);
  // Opening for output leaves the old bytes in place; they go at the first write-out or, as here,
  // at the close.
  EXPECT_EQ(f.host.contents("/w/OUT"), "old contents");
  f.table.close_all_files();
  EXPECT_EQ(f.host.contents("/w/OUT"), "");
}

TEST(FileTable, AFullDiskClosesTheFileAndKeepsWhatTheHostAccepted) {
  Files f;
  // The host takes 100 bytes of the first write and no more, which the table must read as a full
  // disk.
  f.host.cut_write_short(1, 100);
  f.table.open("OUT", 2, kBuffer, kOut);
  f.table.write_line(2, std::string(510, 'a'));  // fills the buffer
  // 510 letters and the line end filled the buffer to exactly 512 bytes without a write-out, so
  // the failure surfaces in this later, one-letter line.
  EXPECT_EQ(error_of([&] { f.table.write_line(2, "b"); }), ErrorNumber::disk_full);
  // A full disk closes the file by itself and gives its charge back, unlike an I/O error in the
  // next test, after which the file stays open.
  EXPECT_FALSE(f.table.is_open(2));
  EXPECT_EQ(f.host.open_handles(), 0);
  EXPECT_EQ(f.host.contents("/w/OUT"), std::string(100, 'a'));
  EXPECT_EQ(f.strings.used(), 0);
}

TEST(FileTable, ARefusedWriteLeavesTheFileOpenUntilItIsClosed) {
  Files f;
  f.host.fail(HostCall::write_file, 1, EIO);
  f.table.open("OUT", 2, kBuffer, kOut);
  f.table.write_line(2, std::string(510, 'a'));
  // The byte that met the refused write-out is dropped: the contents expected at the end hold no
  // b, though the 512 bytes before it survive.
  EXPECT_EQ(error_of([&] { f.table.write_line(2, "b"); }), ErrorNumber::device_io_error);
  EXPECT_TRUE(f.table.is_open(2));
  // The close writes out everything the refused write-out held, and the line after it.
  f.table.write_line(2, "c");
  f.table.close_all_files();
  EXPECT_EQ(f.host.contents("/w/OUT"), std::string(510, 'a') + "\r\nc\r\n");
}

TEST(FileTable, AFailedCloseRemovesTheFileAndLeavesTheRestOpen) {
  struct {
    const char* condition;
    HostCall call;
    int error;
    ErrorNumber expected;
  } const rows[] = {
      {"write-out refused", HostCall::write_file, EACCES, ErrorNumber::path_file_access_error},
      {"write-protected", HostCall::write_file, EROFS, ErrorNumber::permission_denied},
      {"disk full", HostCall::write_file, ENOSPC, ErrorNumber::disk_full},
      {"file too large", HostCall::write_file, EFBIG, ErrorNumber::disk_full},
      {"truncation refused", HostCall::truncate_file, EIO, ErrorNumber::device_io_error},
      {"close refused", HostCall::close_file, EIO, ErrorNumber::device_io_error},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.condition);
    Files f;
    // The output is opened first and has the lower number, so the close reaches it before SRC. Its
    // failure ends the call there, leaving number 3 open.
    f.table.open("OUT", 2, kBuffer, kOut);
    f.table.open("SRC", 3, kBuffer, kIn);
    // Gives the close something to write out, so that a fault in the write call has a call to
    // strike.
    f.table.write_line(2, "x");
    // One more than the calls made so far is the next call of that kind, the one the close will
    // make, however many the opens needed.
    f.host.fail(row.call, f.host.calls(row.call) + 1, row.error);
    EXPECT_EQ(error_of([&] { f.table.close_all_files(); }), row.expected);
    EXPECT_FALSE(f.table.is_open(2));
    EXPECT_TRUE(f.table.is_open(3));
    // A second close has to finish the job without raising. No handle may remain after it, which
    // also shows that the failed close let go of the output's handle, even when the host refused
    // the close itself.
    f.table.close_all_files();
    EXPECT_EQ(f.host.open_handles(), 0);
  }
}

TEST(FileTable, AStreamGetsEachLineAtOnceAndNeverAByte26) {
  Files f;
  f.host.add_character_device("/dev/fifo");
  f.table.open("\\DEV\\FIFO", 2, kBuffer, kOut);
  // The literal is split because a hex escape takes in as many hex digits as follow, and b is one.
  // Written together it would no longer mean byte 26 and then a letter.
  f.table.write_line(2,
                     "a\x1A"
                     "b");
  EXPECT_EQ(f.host.contents("/dev/fifo"), "ab\r\n");
  EXPECT_EQ(f.host.calls(HostCall::truncate_file), 0);
  // A stream that takes no bytes is a device error, where a short write on a disk file means a
  // full disk. The file is closed in both cases.
  f.host.cut_write_short(f.host.calls(HostCall::write_file) + 1, 0);
  EXPECT_EQ(error_of([&] { f.table.write_line(2, "c"); }), ErrorNumber::device_io_error);
  EXPECT_FALSE(f.table.is_open(2));
}

// Each item's text may be scanned into the buffer of the item before it; one that another
// string still shares is left alone.
TEST(FileTable, AnItemNeverChangesAStringMadeFromAnItemBefore) {
  Files f;
  f.host.add_file("/w/LOG", "first item\r\nsecond\r\nthe third and longest item\r\nx\r\n");
  f.table.open("LOG", 1, kBuffer, kIn);
  ByteString item;
  f.table.read_item(1, item);
  // From here two strings refer to the same bytes. Scanning the next item into that buffer would
  // change this one as well, so the read has to find another buffer.
  ByteString same = concat(f.strings, item, "");  // shares the item's bytes
  ByteString kept;
  assign(f.strings, kept, item);  // a copy of them
  // The lengths go down and up again, 6, 26 and 1 bytes against the first item's 10, so both
  // reusing a buffer and outgrowing it are tried.
  for (const char* expected : {"second", "the third and longest item", "x"}) {
    f.table.read_item(1, item);
    EXPECT_EQ(item.view(), expected);
  }
  EXPECT_EQ(same.view(), "first item");
  EXPECT_EQ(kept.view(), "first item");
  f.table.close_all_files();
  // What remains is the one-byte last item and two separate ten-byte strings, the shared original
  // and its copy. Any more would mean that a buffer given up during the reads was still charged.
  EXPECT_EQ(f.strings.used(), StringSpace::string_cost(1) + 2 * StringSpace::string_cost(10));
}

TEST(FileTable, AStreamSourceDeliversByte26AsData) {
  Files f;
  f.host.add_character_device("/dev/fifo",
                              "a\x1A"
                              "b\r\n");
  f.table.open("\\DEV\\FIFO", 1, kBuffer, kIn);
  ByteString item;
  f.table.read_item(1, item);
  // On a stream byte 26 is part of the item. In a disk file it ends the data, as the last row of
  // the line feed test shows.
  EXPECT_EQ(item.view(),
            "a\x1A"
            "b");
  EXPECT_EQ(f.table.end_of_file(1), -1);
}

TEST(FileTable, ADeviceWordOpensItsDeviceAndUnitInAnyCase) {
  Files f;
  f.host.add_character_device("/dev/keyboard");
  f.host.add_character_device("/dev/serial1");
  f.host.add_character_device("/dev/serial2");
  f.host.add_character_device("/dev/printer3");
  f.table.open("kybd:", 1, kBuffer, kIn);
  f.table.open("COM1:", 2, kBuffer, kIn);
  f.table.open("Com2:", 3, kBuffer, kOut);  // a serial port goes both ways
  // The option bin is accepted in lower case and does not change which device is opened; an option
  // such as FAST is refused as a bad name.
  f.table.open("LPT3:bin", 4, kBuffer, kOut);
  f.table.open("CONS:", 5, kBuffer, kOut);
  std::vector<std::string> opened;
  // The log holds other calls too, so only the opens of devices and of standard output are kept.
  // Their order is then compared as well, which ties each word to its own device.
  for (const std::string& line : f.host.log()) {
    if (line.starts_with("open device") || line == "open standard output") opened.push_back(line);
  }
  EXPECT_EQ(opened,
            (std::vector<std::string>{"open device /dev/keyboard", "open device /dev/serial1",
                                      "open device /dev/serial2", "open device /dev/printer3",
                                      "open standard output"}));
}

TEST(FileTable, AKeyboardEndsAnItemAtItsReturnWithoutWaitingForMore) {
  Files f;
  f.host.add_character_device("/dev/keyboard", "ab\rcd\r");
  f.table.open("KYBD:", 1, kBuffer, kIn);
  ByteString item;
  f.table.read_item(1, item);
  EXPECT_EQ(item.view(), "ab");
  // Bytes are asked for one at a time. A further read after the return would leave a program at a
  // real keyboard waiting for a key the user has no reason to press.
  EXPECT_EQ(f.host.calls(HostCall::read_file), 3) << "a, b, and the return: nothing after it";
  f.table.read_item(1, item);
  EXPECT_EQ(item.view(), "cd");
  EXPECT_EQ(error_of([&] { f.table.open("KYBD:", 2, kBuffer, kOut); }), ErrorNumber::bad_file_mode);
}

TEST(FileTable, ATerminalOpenedAsAFileIsRawUntilItIsClosed) {
  Files f;
  // The last argument makes the device a terminal, which is what brings in the switch to raw mode
  // and back.
  f.host.add_character_device("/dev/tty1", "", true);
  f.table.open("\\DEV\\TTY1", 2, kBuffer, kOut);
  f.table.write_line(2, "x");
  f.table.close_all_files();
  const auto& log = f.host.log();
  auto raw = std::find(log.begin(), log.end(), "raw /dev/tty1");
  auto first_write = std::find(log.begin(), log.end(), "write /dev/tty1 1/1");
  auto back = std::find(log.begin(), log.end(), "settings back /dev/tty1");
  ASSERT_NE(raw, log.end());
  // Must stop the test when the entry is absent, because the code below steps on from this
  // position and reads the entry after it.
  ASSERT_NE(back, log.end());
  EXPECT_LT(raw, first_write);
  // Output after the settings went back would be processed by the terminal again, so the buffer
  // must be empty by then.
  EXPECT_EQ(std::find(back, log.end(), "write /dev/tty1 1/1"), log.end());
  // The settings can be restored only through a handle that is still open, so the close has to
  // come directly after.
  EXPECT_EQ(*(back + 1), "close /dev/tty1");
}

TEST(FileTable, ATerminalThatRefusesRawModeIsADeviceError) {
  Files f;
  f.host.add_character_device("/dev/tty1", "", true);
  // The open of the device has succeeded by the time this fails, so the table holds a handle that
  // it must give back before raising the error.
  f.host.fail(HostCall::switch_to_raw_mode, 1, EIO);
  EXPECT_EQ(error_of([&] { f.table.open("\\DEV\\TTY1", 1, kBuffer, kIn); }),
            ErrorNumber::device_io_error);
  EXPECT_FALSE(f.table.is_open(1));
  EXPECT_EQ(f.host.open_handles(), 0);
}

// A line feed that follows no carriage return is noted for the file once it is closed, under
// the name it was opened by, however the host's reads cut the bytes.
TEST(FileTable, ALineFeedWithoutACarriageReturnIsNotedForItsFile) {
  struct {
    const char* bytes;
    bool noted;
  } const rows[] = {
      {"A\r\nB\r\n", false},
      {"A\nB\n", true},
      {"A\r\n\nB\r\n", true},           // a second line feed after CR LF
      {"A,\nB\r\n", true},              // at the start of an item
      {"\"Q\"\n\"R\"\r\n", true},       // after a closing quote
      {"\"two\r\nlines\"\r\n", false},  // CR LF inside quotes
      {"A\r\nB\x1A\n", false},          // past the end of the data
  };
  for (const auto& row : rows) {
    // With reads of one byte, a carriage return and its line feed arrive in separate reads, so the
    // table has to remember the return from one read to the next. With 512 the whole file comes at
    // once.
    for (std::size_t limit : {std::size_t{1}, std::size_t{512}}) {
      SCOPED_TRACE(testing::PrintToString(row.bytes) + " read " + std::to_string(limit));
      Files f;
      // The host's file is in lower case and the open below asks for upper case, so the expected
      // note shows that the name of the open is used and not the host's spelling.
      f.host.add_file("/w/log.1", row.bytes);
      f.host.set_read_limit(limit);
      ByteString item;
      f.table.open("LOG.1", 1, kBuffer, kIn);
      // Reads to the end, as a line feed is judged when it is scanned. An end_of_file result of 0
      // means more data, -1 the end.
      while (f.table.end_of_file(1) == 0)
        f.table.read_item(1, item);
      EXPECT_EQ(f.table.file_with_bare_line_feeds(), "") << "noted only once closed";
      f.table.close_all_files();
      EXPECT_EQ(f.table.file_with_bare_line_feeds(), row.noted ? "LOG.1" : "");
    }
  }
}

}  // namespace
}  // namespace velko
