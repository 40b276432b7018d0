#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <regex>
#include <string>

#include "runtime/errors/error_number.h"
#include "runtime/errors/message_table.h"
#include "runtime/errors/raise_error.h"
#include "runtime/run/run_program.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "support/fake_run.h"

namespace velko {
namespace {

using test_support::FakeRun;
using test_support::lines_of;

TEST(MessageTable, GivesEachNumberItsTextAndUnprintableErrorWithoutARecord) {
  struct {
    std::uint16_t id;
    const char* text;
  } const rows[] = {
      {53, "File not found"},
      {0x1035, "File not found"},
      {61, "Disk full"},
      {75, "Path/File access error"},
      {3, "Unprintable error"},
      {255, "Unprintable error"},
      {0x9000, "String space corrupt"},
      {0x9800, "Requires DOS 2.10 or later"},
      {0x9001, "Unprintable error"},
      {0x8007, "Hit any key to return to system"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(message_text(row.id), row.text) << row.id;
}

// Each number the run-time knows reaches its own text through the table's lookup: none
// falls through to "Unprintable error".
TEST(MessageTable, EveryErrorNumberHasItsText) {
  struct Row {
    ErrorNumber number;
    std::string_view text;
  };
  const Row rows[] = {
#define VELKO_ROW(name, number, text) {ErrorNumber::name, text},
      VELKO_ERROR_NUMBERS(VELKO_ROW)
#undef VELKO_ROW
  };
  for (const Row& row : rows) {
    EXPECT_EQ(message_text(number_of(row.number)), row.text) << number_of(row.number);
    EXPECT_NE(message_text(number_of(row.number)), "Unprintable error");
  }
}

// A read error in the lower pass sends the run to the error screen with the lower file
// open and a line in its buffer; the write-out of that line at the end finds the disk full.
FakeRun run_ending_on_a_full_disk() {
  FakeRun r;
  r.host.add_file("/w/LOG.1", "A\r\nb\r\n");
  r.host.fail(HostCall::read_file, 4, EIO);
  r.host.fail(HostCall::write_file, 2, ENOSPC);
  r.run({"LOG.1"});
  return r;
}

TEST(Ending, AFailureWhileTheEndingClosesAFileGivesAFatalReport) {
  FakeRun r = run_ending_on_a_full_disk();
  std::vector<std::string> lines = lines_of(r.output());
  ASSERT_GE(lines.size(), 3u);
  // Below the error screen's last empty line: one more empty line, then the report.
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_TRUE(std::regex_match(
      lines.back(), std::regex("Disk full in line No line number in module VELKO    at address "
                               "[0-9A-F]{4}:[0-9A-F]{4}")))
      << lines.back();
  EXPECT_EQ(r.status, 57);  // the error that started it
  EXPECT_EQ(r.host.open_handles(), 0);
  EXPECT_EQ(r.file("LOG.1D"), "");
  // One line on standard error, after everything else, names what the status says.
  EXPECT_EQ(r.host.standard_error(),
            "velko: LOG.1: run-time error 57: Device I/O error (Input/output error)\n");
}

// Every file operation names its file in the error that leaves it, and a host call's failure
// brings the host's reason: the log as typed, an output as the program names it.
TEST(Ending, TheCauseOnStandardErrorNamesTheFileAndTheHostsReason) {
  struct Row {
    HostCall call;
    int nth;
    int error;  // 0: the write is cut short instead
    const char* line;
  } const rows[] = {
      {HostCall::open_file, 2, EACCES,
       "velko: log.1: run-time error 75: Path/File access error (Permission denied)"},
      {HostCall::read_file, 1, EIO,
       "velko: log.1: run-time error 57: Device I/O error (Input/output error)"},
      {HostCall::open_file, 4, EISDIR,
       "velko: LOG.1U: run-time error 75: Path/File access error (Is a directory)"},
      {HostCall::truncate_file, 2, EROFS,
       "velko: LOG.1D: run-time error 70: Permission denied (Read-only file system)"},
      {HostCall::write_file, 1, ENOSPC,
       "velko: LOG.1U: run-time error 61: Disk full (No space left on device)"},
      {HostCall::write_file, 1, 0, "velko: LOG.1U: run-time error 61: Disk full"},
      {HostCall::close_file, 3, EIO,
       "velko: LOG.1U: run-time error 57: Device I/O error (Input/output error)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    FakeRun r;
    r.host.add_file("/w/LOG.1", "A\r\nb\r\n");
    if (row.error == 0) {
      r.host.cut_write_short(row.nth, 1);
    } else {
      r.host.fail(row.call, row.nth, row.error);
    }
    r.run({"log.1"});
    EXPECT_EQ(r.host.standard_error(), std::string(row.line) + "\n");
  }
}

TEST(Ending, TheCauseOnStandardErrorNamesAnInternalFailureByItsIdentifier) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", "A\r\n");
  r.host.set_version({2, 5});  // start-up stops before the program's first step
  EXPECT_EQ(r.run({"LOG.1"}), 1);
  EXPECT_EQ(r.host.standard_error(), "velko: internal error 0x9800: Requires DOS 2.10 or later\n");
}

TEST(Ending, ASuccessfulRunSaysNothingOnStandardError) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", "A\r\nb\r\n");
  EXPECT_EQ(r.run({"LOG.1"}), 0);
  EXPECT_EQ(r.host.standard_error(), "");
}

// What a redirected standard output lost is told once, after everything else on standard
// error; the exit status is the run's. A terminal that lost bytes has shown the user already.
TEST(Ending, AScreenThatLostBytesIsToldLastAndChangesNoStatus) {
  struct Row {
    const char* log;  // "" for none: the run fails with 53
    bool terminal;
    int status;
    std::string errors;
  } const rows[] = {
      {"A\r\nb\r\n", false, 0,
       "velko: warning: standard output: 120 bytes of the screen were lost (No space left on "
       "device)\n"},
      {"", false, 53,
       "velko: log.1: run-time error 53: File not found (No such file or directory)\nvelko: "
       "warning: standard output: 120 bytes of the screen were lost (No space left on device)\n"},
      {"A\r\nb\r\n", true, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.log) + (row.terminal ? " on a terminal" : ""));
    FakeRun r;
    if (*row.log) r.host.add_file("/w/LOG.1", row.log);
    if (row.terminal) r.host.set_terminal({80, 25}, "\x1b[1;1R");
    r.host.set_standard_output_loss({120, ENOSPC});
    EXPECT_EQ(r.run({"log.1"}), row.status);
    EXPECT_EQ(r.host.standard_error(), row.errors);
  }
}

TEST(Ending, TheReportNamesTheSameAddressEveryRun) {
  EXPECT_EQ(run_ending_on_a_full_disk().output(), run_ending_on_a_full_disk().output());
}

TEST(Ending, EveryFileIsClosedOnceEvenWhenEveryCloseFails) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", "A\r\n");
  r.host.add_file("/w/LOG.1U", "old");
  r.host.fail(HostCall::read_file, 2, EIO);  // the upper pass fails with both files open
  r.host.fail(HostCall::close_file, 1, EIO);
  r.host.fail(HostCall::close_file, 2, EIO);
  EXPECT_EQ(r.run({"LOG.1"}), 57);
  EXPECT_EQ(r.host.open_handles(), 0);
  std::string out = r.output();
  // Two reports, one for each file, below the error screen.
  std::size_t first = out.find("Device I/O error in line");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.find("Device I/O error in line", first + 1), std::string::npos);
  EXPECT_EQ(r.file("LOG.1U"), "A\r\n");
}

// Programs of a few statements, for the ways a run ends that the splitter never takes.
void raises_unprintable(Runtime&) {
  raise_error(static_cast<ErrorNumber>(3));
}
void raises_internal_failure(Runtime&) {
  raise_error(ErrorNumber::string_space_corrupt);
}
void raises_start_up_identifier(Runtime&) {
  raise_error(ErrorNumber::far_heap_corrupt);
}
void divides_by_zero(Runtime& rt) {
  divide(rt, 1, 0);
}
void divides_lowest_by_minus_one(Runtime& rt) {
  divide(rt, INT_MIN, -1);
}
void disarms_in_handler(Runtime& rt) {
  arm_error_trap(rt, nullptr);
}
void traps_then_disarms(Runtime& rt) {
  arm_error_trap(rt, disarms_in_handler);
  open(rt, "MISSING", 1, -1, FileMode::input);
}
void shows_notice(Runtime& rt) {
  print_line(rt, "trapped");
  end_program(rt);
}
void traps_division(Runtime& rt) {
  arm_error_trap(rt, shows_notice);
  divides_by_zero(rt);
}
// The trap armed, then a number on either side of the last run-time error, an internal
// failure and a start-up identifier: only the first is the trap's.
void traps_last_run_time_number(Runtime& rt) {
  arm_error_trap(rt, shows_notice);
  raise_error(static_cast<ErrorNumber>(0xFF));
}
void traps_first_number_past_them(Runtime& rt) {
  arm_error_trap(rt, shows_notice);
  raise_error(static_cast<ErrorNumber>(0x100));
}
void traps_internal_failure(Runtime& rt) {
  arm_error_trap(rt, shows_notice);
  raises_internal_failure(rt);
}
void traps_start_up_identifier(Runtime& rt) {
  arm_error_trap(rt, shows_notice);
  raises_start_up_identifier(rt);
}

const std::string kLocation =
    " in line No line number in module VELKO    at address [0-9A-F]{4}:[0-9A-F]{4}";

TEST(Ending, EachWayARunEnds) {
  struct {
    const char* what;
    ProgramStep program;
    std::string output;  // a pattern
    int status;
    bool prompts;  // on terminals
  } const rows[] = {
      {"a number without a message", raises_unprintable,
       "\r\nUnprintable error" + kLocation + "\r\n", 3, true},
      {"an internal failure", raises_internal_failure,
       "\r\nString space corrupt" + kLocation + "\r\n", 1, true},
      {"a start-up identifier, never trapped", raises_start_up_identifier,
       "\r\nFar heap corrupt\r\n", 1, false},
      {"disarming the trap in its target", traps_then_disarms,
       "\r\nFile not found" + kLocation + "\r\n", 53, true},
      {"a division fault with the trap armed", traps_division, "trapped\r\n", 11, false},
      {"the last run-time error number with the trap armed", traps_last_run_time_number,
       "trapped\r\n", 255, false},
      {"the first number past them with the trap armed, not trapped", traps_first_number_past_them,
       "\r\nUnprintable error" + kLocation + "\r\n", 1, true},
      {"an internal failure with the trap armed, not trapped", traps_internal_failure,
       "\r\nString space corrupt" + kLocation + "\r\n", 1, true},
      {"a start-up identifier with the trap armed, not trapped", traps_start_up_identifier,
       "\r\nFar heap corrupt\r\n", 1, false},
      {"a division fault without it", divides_by_zero, "\r\nDivision by zero" + kLocation + "\r\n",
       11, true},
      {"a quotient too large, which the processor faults on too", divides_lowest_by_minus_one,
       "\r\nDivision by zero" + kLocation + "\r\n", 11, true},
  };
  const std::string kPrompt = "\r\nHit any key to return to system\r\n";
  for (const auto& row : rows) {
    for (bool terminals : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (terminals ? " on a terminal" : " redirected"));
      FakeHost host;
      // Standard input is the terminal; standard output is a file, so the bytes can be read.
      host.set_terminals(terminals, false);
      EXPECT_EQ(run_program(host, row.program), row.status);
      std::string output = host.standard_output();
      EXPECT_TRUE(std::regex_match(output, std::regex(row.output)))
          << testing::PrintToString(output);
      EXPECT_EQ(host.keys_waited_for(), 0);  // standard output is redirected
    }
    // Both terminals: the prompt follows the report, and waits for a key.
    FakeHost host;
    host.set_terminal({80, 25}, "\033[1;1R");
    host.set_terminals(true, true);
    EXPECT_EQ(run_program(host, row.program), row.status);
    EXPECT_EQ(host.keys_waited_for(), row.prompts ? 1 : 0) << row.what;
    if (row.prompts) {
      const std::string& output = host.standard_output();
      ASSERT_GE(output.size(), kPrompt.size());
      EXPECT_NE(output.find("\r\nHit any key to return to system"), std::string::npos) << row.what;
    }
  }
}

TEST(Ending, TheErrorScreensOwnEndingWaitsForNoKey) {
  FakeRun r;
  r.host.set_terminal({80, 25}, "\033[1;1R");
  r.host.set_terminals(true, true);
  EXPECT_EQ(r.run({"MISSING.1"}), 53);
  EXPECT_EQ(r.host.keys_waited_for(), 0);
}

}  // namespace
}  // namespace velko
