// What a person at the terminal meets while a run goes on, on the fake host: what was printed
// is out before the host waits and at least every few KiB, and the terminal is the run's from
// console start-up to every ending.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "support/fake_run.h"

namespace velko {
namespace {

using test_support::banner;
using test_support::crlf;
using test_support::FakeRun;

std::string lines_of_log(int count) {
  std::string log;
  for (int i = 0; i < count; ++i)
    log += (i % 3 ? "Z " : "z ") + std::string(70, char('a' + i % 26)) + "\r\n";
  return log;
}

TEST(LiveConsole, WhatWasPrintedIsOutBeforeTheHostWaits) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "on a terminal" : "redirected");
    FakeRun r;
    if (terminal) r.host.set_terminal({80, 25}, "\033[1;1R");
    // A FIFO: opening it and reading it may wait for its writer.
    r.host.add_character_device("/w/LOG.1", "A\r\nb\r\n");
    EXPECT_EQ(r.run({"LOG.1"}), 0);
    ASSERT_FALSE(r.host.output_at_waits().empty());
    std::string before_first_wait = r.output().substr(0, r.host.output_at_waits().front());
    if (terminal) {
      EXPECT_NE(before_first_wait.find("SCANNING LOG.1"), std::string::npos);
    } else {
      EXPECT_EQ(before_first_wait, crlf(banner("LOG.1")));
    }
  }
}

TEST(LiveConsole, OutputGoesOutInPiecesOfAFewKiB) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "on a terminal" : "redirected");
    FakeRun r;
    if (terminal) r.host.set_terminal({80, 25}, "\033[1;1R");
    r.host.add_file("/w/LOG.1", lines_of_log(200));
    EXPECT_EQ(r.run({"LOG.1"}), 0);
    const auto& writes = r.host.standard_output_writes();
    // A piece may overrun 8 KiB by what one display call draws: a row of cells.
    EXPECT_LE(*std::max_element(writes.begin(), writes.end()), 8u * 1024 + 512);
    EXPECT_GE(writes.size(), r.output().size() / (8 * 1024));
    EXPECT_LE(writes.size(), r.output().size() / (8 * 1024) + 4) << "and not many more";
  }
}

// The events of the terminal's own, in the order they happened.
std::vector<std::string> terminal_events(const FakeHost& host) {
  std::vector<std::string> events;
  for (const std::string& event : host.log()) {
    if (event.starts_with("terminal") || event.starts_with("break") || event.starts_with("close") ||
        event.starts_with("wait")) {
      events.push_back(event);
    }
  }
  return events;
}

TEST(LiveConsole, TheTerminalIsTheRunsUntilEveryEnding) {
  struct {
    const char* what;
    std::function<void(FakeRun&)> setup;
    std::vector<std::string> events;
  } const rows[] = {
      {"a run that splits its log",
       [](FakeRun& r) { r.host.add_file("/w/LOG.1", "A\r\n"); },
       // Each output file is created, closed and opened again before its pass.
       {"terminal taken", "break checking off", "close /w/LOG.1U", "close /w/LOG.1",
        "close /w/LOG.1U", "close /w/LOG.1D", "close /w/LOG.1", "close /w/LOG.1D",
        "terminal given back", "break checking restored"}},
      {"the error screen",
       [](FakeRun&) {},
       {"terminal taken", "break checking off", "terminal given back", "break checking restored"}},
      {"a fatal report and the key wait",
       [](FakeRun& r) {
         r.host.add_file("/w/LOG.1", "A\r\nb\r\n");
         r.host.fail(HostCall::read_file, 4, EIO);
         r.host.fail(HostCall::write_file, 2, ENOSPC);
       },
       {"terminal taken", "break checking off", "close /w/LOG.1U", "close /w/LOG.1",
        "close /w/LOG.1U", "close /w/LOG.1D", "close /w/LOG.1", "close /w/LOG.1D",
        "wait for key after 100 ms", "terminal given back", "break checking restored"}},
      {"a start-up failure after the console has started",
       [](FakeRun& r) { r.host.set_data_area(4000); },
       {"terminal taken", "terminal given back"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FakeRun r;
    r.host.set_terminal({80, 25}, "\033[1;1R");
    r.host.set_terminals(true, true);
    row.setup(r);
    r.run({"LOG.1"});
    EXPECT_EQ(terminal_events(r.host), row.events);
    EXPECT_FALSE(r.host.terminal_taken());
  }
}

TEST(LiveConsole, ARedirectedRunLeavesTheTerminalAlone) {
  FakeRun r;
  r.host.set_terminals(true, false);
  r.host.add_file("/w/LOG.1", "A\r\n");
  r.run({"LOG.1"});
  EXPECT_EQ(std::count(r.host.log().begin(), r.host.log().end(), "terminal taken"), 0);
}

}  // namespace
}  // namespace velko
