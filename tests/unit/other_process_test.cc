// Whole runs on the fake host while another process changes the directory under them.

#include <gtest/gtest.h>

#include <string>

#include "support/fake_run.h"

namespace velko {
namespace {

using test_support::FakeRun;

// An output that is missing when the run looks is created; should another process create it
// in between, the run's create finds it there, and the run opens that file and writes it
// whole, as it does one that was there from the start.
TEST(OtherProcess, AnOutputCreatedMeanwhileIsOpenedAndWrittenWhole) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", "A upper\r\nb lower\r\n");
  r.host.before(HostCall::create_file, 1, [&] { r.host.add_file("/w/LOG.1U", ""); });
  r.host.before(HostCall::create_file, 2,
                [&] { r.host.add_file("/w/LOG.1D", std::string(2000, 'x')); });
  EXPECT_EQ(r.run({"LOG.1"}), 0) << r.host.standard_error();
  EXPECT_EQ(r.file("LOG.1U"), "A upper\r\n");
  EXPECT_EQ(r.file("LOG.1D"), "b lower\r\n");
  EXPECT_EQ(r.host.standard_error(), "");
}

}  // namespace
}  // namespace velko
