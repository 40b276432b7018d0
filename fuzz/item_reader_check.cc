#include "item_reader_check.h"

#include <sstream>

#include "runtime/errors/raise_error.h"
#include "runtime/files/file_table.h"
#include "runtime/strings/byte_string.h"
#include "support/fake_host.h"

namespace velko::fuzzing {
namespace {

constexpr std::size_t kLongestItem = 32766;
constexpr char kEndOfText = 26;

// What successive reads delivered while the end-of-file test gave 0, and the error that
// stopped them.
struct ItemRun {
  std::vector<std::string> items;
  ErrorNumber error = ErrorNumber::none;
};

std::string describe(std::string_view bytes) {
  std::ostringstream out;
  out << bytes.size() << " bytes \"";
  for (std::size_t i = 0; i < bytes.size() && i < 40; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out << static_cast<char>(c);
    } else {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
  }
  out << (bytes.size() > 40 ? "...\"" : "\"");
  return out.str();
}

// Reads the file as the pass does; notes in `broken` the first rule on charges or item
// limits that a read breaks.
ItemRun read_items(std::string_view file, std::size_t read_limit, const ItemReadSetup& setup,
                   std::string& broken) {
  FakeHost host;
  host.add_file("/SOURCE", std::string(file));
  host.set_read_limit(read_limit);
  StringSpace strings(setup.space_size);
  ItemRun run;
  ByteString item;
  int records = 0;
  // The space holds the item and the records, nothing else, and never more than its size.
  auto check_charges = [&](const char* when) {
    int expected = records + StringSpace::string_cost(item.size());
    if (!broken.empty() || (strings.used() == expected && strings.used() <= strings.size())) {
      return;
    }
    broken = std::string(when) + ": the string space holds " + std::to_string(strings.used()) +
             " of " + std::to_string(strings.size()) + " bytes; the item of " +
             std::to_string(item.size()) + " bytes and the records take " +
             std::to_string(expected);
  };
  {
    FileTable files(host, strings, "", RunOptions{.line_feeds = setup.line_feeds});
    try {
      files.open("\\SOURCE", 1, kDefaultBufferRequest, FileMode::input);
    } catch (const RunTimeError& e) {
      broken = "the open raised " + std::to_string(int(e.number));
      return run;
    }
    records = strings.used();  // the source file's record
    try {
      while (broken.empty() && files.end_of_file(1) == 0) {
        if (run.items.size() > file.size()) {
          broken = "more items than bytes: a read consumed nothing";
          break;
        }
        try {
          files.read_item(1, item);
        } catch (const RunTimeError&) {
          check_charges("after a failed read");
          throw;
        }
        check_charges("after a read");
        if (item.size() > kLongestItem) {
          broken = "an item of " + std::to_string(item.size()) + " bytes";
        } else if (item.view().find(kEndOfText) != std::string_view::npos) {
          broken = "an item holds byte 26: " + describe(item.view());
        }
        run.items.emplace_back(item.view());
      }
    } catch (const RunTimeError& e) {
      run.error = e.number;
    }
    try {
      files.close_all_files();
    } catch (const RunTimeError& e) {
      if (broken.empty()) broken = "closing the source raised " + std::to_string(int(e.number));
    }
    records = 0;
    check_charges("after close all files");
  }
  item.release();
  if (broken.empty() && strings.used() != 0) {
    broken = "the string space holds " + std::to_string(strings.used()) + " bytes at the end";
  }
  if (broken.empty() && host.open_handles() != 0) broken = "a host handle was left open";
  return run;
}

// "" when the runs agree, else the first difference.
std::string difference(const ItemRun& a, const ItemRun& b) {
  std::size_t n = std::min(a.items.size(), b.items.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a.items[i] != b.items[i]) {
      return "item " + std::to_string(i + 1) + ": " + describe(a.items[i]) + " against " +
             describe(b.items[i]);
    }
  }
  if (a.items.size() != b.items.size()) {
    return std::to_string(a.items.size()) + " items against " + std::to_string(b.items.size());
  }
  if (a.error != b.error) {
    return "error " + std::to_string(int(a.error)) + " against " + std::to_string(int(b.error));
  }
  return "";
}

}  // namespace

ItemReadInput decode_item_read_input(std::string_view input) {
  ItemReadInput decoded{{}, input};
  if (input.size() < 3) return decoded;
  auto byte = [&](int i) -> std::size_t { return static_cast<unsigned char>(input[i]); };
  // One limit that refills every few bytes, one that moves the refill around in the buffer.
  decoded.setup.read_limits = {512, 1 + byte(0) % 64, 256 + byte(1)};
  // The top bit, which the limit above does not read, for line feeds as line ends.
  decoded.setup.line_feeds = byte(0) >= 128;
  // Now and then a string space so small that reads run out of it.
  if (byte(2) < 64)
    decoded.setup.space_size = StringSpace::record_cost(9) + static_cast<int>(byte(2)) * 8;
  decoded.file = input.substr(3);
  return decoded;
}

std::string check_item_reads(std::string_view file, const ItemReadSetup& setup) {
  std::string broken;
  ItemRun first;
  for (std::size_t i = 0; i < setup.read_limits.size(); ++i) {
    std::size_t limit = setup.read_limits[i];
    ItemRun run = read_items(file, limit, setup, broken);
    if (!broken.empty()) return "read limit " + std::to_string(limit) + ": " + broken;
    if (i == 0) {
      first = std::move(run);
    } else if (std::string why = difference(first, run); !why.empty()) {
      return "read limit " + std::to_string(setup.read_limits[0]) + " against " +
             std::to_string(limit) + ": " + why;
    }
  }
  std::size_t end = file.find(kEndOfText);
  if (end == std::string_view::npos) return "";
  ItemRun truncated = read_items(file.substr(0, end), 512, setup, broken);
  if (!broken.empty()) return "the bytes before byte 26: " + broken;
  if (std::string why = difference(first, truncated); !why.empty()) {
    return "the whole file against the bytes before byte 26: " + why;
  }
  return "";
}

}  // namespace velko::fuzzing
