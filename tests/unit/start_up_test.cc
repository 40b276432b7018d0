/*
 * Checks what happens around a run: the conditions that end it before its first step, what is
 * shown ahead of the banner, and what is put back at the end. Each case sets up a fake host with a
 * version, a fault, an environment or a size of data area, starts the program on it, and compares
 * exit status and output. The host must be set up before the run call, which goes through start-up
 * and the run in one go.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/run/start_up.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "splitter/run_sequence.h"
#include "support/fake_run.h"

namespace velko {
namespace {

using test_support::FakeRun;

const std::string kBannerStart = "\r\nTarnwick\r\n";

TEST(StartUp, HostVersionsBelow210EndTheRunBeforeItBegins) {
  struct {
    HostVersion version;
    std::string output;
  } const rows[] = {
      {{1, 25}, ""},
      {{2, 0}, "\r\nRequires DOS 2.10 or later\r\n"},
      {{2, 5}, "\r\nRequires DOS 2.10 or later\r\n"},
  };
  // The minor number is a whole number, not a decimal fraction: 2.5 is below 2.10. Version 1.25
  // ends without any message.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version.minor);
    FakeRun r;
    r.host.set_version(row.version);
    r.host.set_terminals(true, true);
    r.host.add_file("/w/LOG.1", "A\r\n");
    EXPECT_EQ(r.run({"LOG.1"}), 1);
    EXPECT_EQ(r.output(), row.output);
    EXPECT_FALSE(r.has("LOG.1U"));
    EXPECT_EQ(r.host.keys_waited_for(), 0);
  }
  FakeRun good;
  good.host.set_version({2, 10});
  good.host.add_file("/w/LOG.1", "A\r\n");
  EXPECT_EQ(good.run({"LOG.1"}), 0);
}

TEST(StartUp, SupportLayerFailuresExitWith255) {
  struct {
    SupportFault fault;
    const char* output;
  } const rows[] = {
      {SupportFault::stack_overflow, "\r\nrun-time error R6000\r\n- stack overflow\r\n"},
      {SupportFault::floating_point_not_loaded,
       "\r\nrun-time error R6002\r\n- floating point not loaded\r\n"},
      {SupportFault::integer_divide_by_zero,
       "\r\nrun-time error R6003\r\n- integer divide by 0\r\n"},
  };
  for (const auto& row : rows) {
    FakeRun r;
    r.host.set_support_fault(row.fault);
    // The exact comparison of the output below proves that this entry is not shown when a fault
    // ends start-up.
    r.host.set_environment({"NO87=shown only after the support layer starts"});
    EXPECT_EQ(r.run({"LOG.1"}), 255);
    EXPECT_EQ(r.output(), row.output);
  }
}

// Leading blanks of the value are dropped, and a value with nothing else prints no line at all.
// The name must match in case and stand at the start of the entry.
TEST(StartUp, TheFirstNo87EntryIsShownFirst) {
  struct {
    std::vector<std::string> environment;
    std::string first_output;
  } const rows[] = {
      {{"PATH=/bin", "NO87=  coprocessor ignored", "NO87=second"}, "coprocessor ignored\r\n"},
      {{"NO87="}, ""},
      {{"NO87=   "}, ""},
      {{"no87=lower case", "XNO87=not at the start"}, ""},
  };
  for (const auto& row : rows) {
    FakeRun r;
    r.host.set_environment(row.environment);
    r.host.add_file("/w/LOG.1", "");
    EXPECT_EQ(r.run({"LOG.1"}), 0);
    // Including the start of the banner in the comparison catches an extra line between the two,
    // or a second entry being shown.
    EXPECT_EQ(r.output().substr(0, row.first_output.size() + kBannerStart.size()),
              row.first_output + kBannerStart);
  }
}

TEST(StartUp, AShortDataAreaShrinksTheStringSpaceOrEndsTheRun) {
  FakeRun small;  // room for a string space of 10,000 bytes: error 14 comes much sooner
  // The area is 14,502 bytes: 4,502 for everything else and 10,000 for strings.
  small.host.set_data_area(65536 - 61034 + 10000);
  std::string log;
  for (int i = 0; i < 300; ++i)
    log += "A" + std::string(98, 'x') + "\r\n";
  small.host.add_file("/w/LOG.1", log);
  EXPECT_EQ(small.run({"LOG.1"}), 14);
  // An append holds the old summary, the joined text and the final text at once. For a 40th item
  // of 100 bytes that is about three times 4,000, more than the 10,000 there are.
  EXPECT_LT(small.file("LOG.1U").size(), 40u * 101);

  FakeRun none;  // no string space at all: out of memory before the first step
  none.host.set_data_area(65536 - 61034);
  none.host.set_terminals(true, false);
  EXPECT_EQ(none.run({"LOG.1"}), 7);
  EXPECT_EQ(none.output(), "\r\nOut of memory\r\n");

  FakeRun tiny;  // not even the stack fits
  tiny.host.set_data_area(4000);
  EXPECT_EQ(tiny.run({"LOG.1"}), 1);
  EXPECT_EQ(tiny.output(), "\r\nOut of memory\r\n");
  // Where memory runs out before that failure can be raised, the process ends the same way.
  EXPECT_EQ(tiny.host.standard_error(), kLackOfMemoryLine);
  EXPECT_EQ(kLackOfMemoryStatus, 1);
}

TEST(StartUp, BreakCheckingIsOffForTheRunAndRestoredAtTheEnd) {
  for (const char* source : {"A\r\n", ""}) {
    FakeRun r;
    // An entry without a first byte adds no file, so that run ends in a failure and must restore
    // break checking as well.
    if (*source) r.host.add_file("/w/LOG.1", source);
    r.run({"LOG.1"});
    const auto& log = r.host.log();
    // Stops the test here, because front() and back() need an entry.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "break checking off");
    EXPECT_EQ(log.back(), "break checking restored");
  }
}

}  // namespace
}  // namespace velko
