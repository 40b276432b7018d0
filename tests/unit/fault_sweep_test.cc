// Every host call failing in turn. For a few representative runs, each call that the run
// makes is made to fail once, with each kind of error the host can report, and the run must
// still end as it should: the error the failure maps to, the source untouched, each output
// file holding a prefix of what it would have held, every file closed once, the terminal
// given back.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/run/run_program.h"
#include "splitter/run_sequence.h"
#include "support/fake_host.h"

namespace velko {
namespace {

constexpr int kShortWrite = -2;  // not an errno: the host takes fewer bytes than asked

// kUntrustedEntry: the host's refusal of another user's link or file where others may write.
const int kErrors[] = {ENOENT, EACCES, EROFS,     ENOSPC, EIO,
                       EMFILE, ENXIO,  ENOMEDIUM, EINTR,  kUntrustedEntry};

const HostCall kCalls[] = {
    HostCall::open_file,        HostCall::create_file, HostCall::read_file, HostCall::write_file,
    HostCall::truncate_file,    HostCall::close_file,  HostCall::file_info, HostCall::find_entry,
    HostCall::list_directory,   HostCall::lock_file,   HostCall::hold_file, HostCall::file_at,
    HostCall::current_directory};

// The exit statuses that a failure of `call` with `error` may give, by how the host's
// errors read as run-time errors. 0: the failure changes nothing the run needs.
std::set<int> statuses_for(HostCall call, int error) {
  const std::map<int, int> device = {{EROFS, 70}, {EIO, 57}, {ENXIO, 68}, {ENOMEDIUM, 71}};
  // Names relative to a current directory that cannot be had.
  if (call == HostCall::current_directory) return {68};
  // A file system that keeps no locks: the file is written unlocked.
  if (call == HostCall::lock_file) return {0};
  // An output whose name cannot be seen to lead to it still at its close.
  if (call == HostCall::file_at) return {75};
  bool lookup = call == HostCall::find_entry || call == HostCall::list_directory;
  // Refused as planted: 75 and the host's account, wherever a name is opened or listed; a look
  // at a spelling that is refused so finds nothing, and the listing or the open says why.
  if (error == kUntrustedEntry) return {75, 0};
  if (auto it = device.find(error); it != device.end() && !lookup) return {it->second};
  switch (call) {
    case HostCall::open_file:
    case HostCall::file_info:
    case HostCall::hold_file:
      if (error == EACCES) return {75};
      // A file that seems missing for output is created; one that exists already is then
      // opened again.
      return {53, 67, 0};
    case HostCall::create_file:
      return {error == EACCES ? 75 : 67};
    case HostCall::read_file:
      return {75};
    case HostCall::write_file:
    case HostCall::truncate_file:
    case HostCall::close_file:
      return {error == ENOSPC || error == kShortWrite ? 61 : 75};
    case HostCall::find_entry:
      // A spelling that cannot be checked is looked for in the listing.
      return {0};
    case HostCall::list_directory:
      // A missing directory is a missing path, one the user may not list an access error;
      // any other that cannot be listed keeps the name as spelled.
      return {error == ENOENT ? 76 : error == EACCES ? 75 : 0};
    default:
      return {};
  }
}

// The calls that find a name on the host, which alone may meet an entry planted on the way.
bool finds_a_name(HostCall call) {
  return call == HostCall::open_file || call == HostCall::create_file ||
         call == HostCall::find_entry || call == HostCall::list_directory ||
         call == HostCall::file_at;
}

struct Scenario {
  const char* what;
  std::string source;
  bool lower_file_is_a_directory = false;
};

std::string lines(char first, int count, int length) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += first + std::string(length - 1, 'x') + "\r\n";
  return text;
}

const Scenario kScenarios[] = {
    {"a successful run",
     "Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177\r\n"
     "h 1000 9600 bps,\"c:\\up\\a,b.zip\"\r\n9 digits\r\n\r\nzebra\r\n" +
         lines('B', 12, 70)},
    {"a run that runs out of string space", lines('A', 210, 99)},
    {"a run whose lower pass fails", "A upper\r\nb lower\r\n" + lines('C', 8, 90), true},
};

struct Outcome {
  int status = 0;
  std::string upper, lower;
};

struct FaultyRun {
  FakeHost host;
  Outcome outcome;

  FaultyRun(const Scenario& s, HostCall call, int nth, int error) {
    host.add_directory("/w");
    host.set_current_directory("/w");
    host.add_file("/w/LOG.1", s.source);
    if (s.lower_file_is_a_directory) host.add_directory("/w/LOG.1D");
    host.set_arguments({"LOG.1"});
    host.set_terminal({80, 25}, "\033[1;1R");
    host.set_terminals(true, true);
    if (error == kShortWrite) {
      host.cut_write_short(nth, 7);
    } else if (error != 0) {
      host.fail(call, nth, error);
    }
    outcome.status = run_program(host, run_sequence);
    outcome.upper = host.contents("/w/LOG.1U");
    outcome.lower = host.contents("/w/LOG.1D");
  }
};

bool is_prefix(const std::string& part, const std::string& whole) {
  return whole.compare(0, part.size(), part) == 0;
}

TEST(FaultSweep, EveryHostCallFailingInTurn) {
  int injected = 0, held = 0;
  for (const Scenario& s : kScenarios) {
    FaultyRun baseline(s, HostCall::open_file, 0, 0);
    for (HostCall call : kCalls) {
      int count = baseline.host.calls(call);
      for (int nth = 1; nth <= count; ++nth) {
        std::vector<int> errors(std::begin(kErrors), std::end(kErrors));
        if (call == HostCall::write_file) errors.push_back(kShortWrite);
        for (int error : errors) {
          if (error == kUntrustedEntry && !finds_a_name(call)) continue;
          SCOPED_TRACE(testing::Message()
                       << s.what << ": " << name_of(call) << " #" << nth << " fails with "
                       << (error == kShortWrite       ? "a short write"
                           : error == kUntrustedEntry ? "an untrusted entry"
                                                      : strerrorname_np(error)));
          ++injected;
          FaultyRun r(s, call, nth, error);
          const Outcome& got = r.outcome;
          std::set<int> allowed = statuses_for(call, error);
          allowed.insert(baseline.outcome.status);  // the failure came after the run's own end
          bool ok = true;
          if (error == EINTR) {
            ok &= got.status == baseline.outcome.status && got.upper == baseline.outcome.upper &&
                  got.lower == baseline.outcome.lower;
          } else {
            ok &= allowed.count(got.status) == 1;
            ok &= is_prefix(got.upper, baseline.outcome.upper);
            ok &= s.lower_file_is_a_directory || is_prefix(got.lower, baseline.outcome.lower);
          }
          ok &= r.host.contents("/w/LOG.1") == s.source;
          ok &=
              r.host.open_handles() == 0 && r.host.held_handles() == 0 && r.host.bad_closes() == 0;
          ok &= r.host.terminal_restore().empty();
          EXPECT_TRUE(ok) << "status " << got.status << ", upper " << got.upper.size()
                          << " bytes, lower " << got.lower.size() << " bytes, handles "
                          << r.host.open_handles() << ", bad closes " << r.host.bad_closes();
          held += ok;
        }
      }
    }
  }
  std::cout << "fault sweep: " << injected << " faults injected, " << held << " held\n";
  EXPECT_GT(injected, 1000);
}

}  // namespace
}  // namespace velko
