/*
 * Sends one log through a FIFO twice, polling the upper file in between as the sign that the first
 * pass is over.
 */
#include "support/both_passes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/fifo.h"
#include "support/sleep.h"

namespace velko::test_support {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void feed_both_passes(const std::string& path, const std::function<void()>& between,
                      int deadline_ms) {
  ASSERT_TRUE(feed_fifo(path, kLog, deadline_ms)) << path << ": the upper pass never opened it";
  if (between) between();
  // A missing file reads as empty, so polling goes on; after about five seconds the second feed
  // starts regardless.
  for (int i = 0; i < 250 && contents(path + "U") != "A upper\r\n"; ++i)
    sleep_ms(20);
  ASSERT_TRUE(feed_fifo(path, kLog, deadline_ms)) << path << ": the lower pass never opened it";
}

}  // namespace velko::test_support
