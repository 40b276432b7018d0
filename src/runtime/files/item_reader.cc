#include "runtime/files/item_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "runtime/errors/raise_error.h"
#include "runtime/files/input_cursor.h"
#include "runtime/strings/byte_set.h"
#include "runtime/strings/string_buffer.h"
#include "runtime/strings/string_space.h"

namespace velko {
namespace {

constexpr int kBlank = ' ';
constexpr int kQuote = '"';
constexpr int kComma = ',';
constexpr int kReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kEnd = InputCursor::kEnd;

// The bytes gathered for one item, charged to the string space as they grow. They gather
// in the buffer that the item will keep.
class ScannedText {
  static constexpr std::size_t kUsualItem = 128;  // a log line, with room to spare

 public:
  explicit ScannedText(StringSpace& space)
      : space_(space), buffer_(StringBuffer::make(kUsualItem)) {}
  ScannedText(const ScannedText&) = delete;
  ScannedText& operator=(const ScannedText&) = delete;
  ~ScannedText() {
    space_.give_back(room_);
    if (buffer_) buffer_->drop();
  }

  void gather(int byte) {
    // The text and its terminator must stay within the longest string.
    if (size() + 2 > StringSpace::kMaxLength) raise_error(ErrorNumber::illegal_function_call);
    grow(size() + 1);
    buffer_->data()[buffer_->used++] = static_cast<char>(byte);
  }

  // Gathers a run of bytes at once, with the charges and the failure that gathering them
  // one by one would give.
  void gather(std::string_view run) {
    std::size_t total = size() + run.size();
    if (total + 1 > StringSpace::kMaxLength ||
        StringSpace::string_cost(total) - room_ > space_.free()) {
      for (char c : run)
        gather(static_cast<unsigned char>(c));
      return;
    }
    grow(total);
    std::memcpy(buffer_->data() + buffer_->used, run.data(), run.size());
    buffer_->used = total;
  }

  std::string_view view() const { return {buffer_->data(), buffer_->used}; }

  // The item, cut out of the text where it stands: its room shrinks to the item's.
  ByteString cut(std::string_view item) {
    if (!item.empty()) std::memmove(buffer_->data(), item.data(), item.size());
    buffer_->used = item.size();
    space_.give_back(room_);
    room_ = 0;
    return ByteString::take(space_, std::exchange(buffer_, nullptr));
  }

 private:
  std::size_t size() const { return buffer_->used; }

  void grow(std::size_t size) {
    int room = StringSpace::string_cost(size);
    space_.take_string_room(room - room_);
    room_ = room;
    if (size > buffer_->capacity()) {
      StringBuffer* larger = StringBuffer::make(std::max(size, 2 * buffer_->capacity()));
      std::memcpy(larger->data(), buffer_->data(), buffer_->used);
      larger->used = buffer_->used;
      buffer_->drop();
      buffer_ = larger;
    }
  }

  StringSpace& space_;
  StringBuffer* buffer_;
  int room_ = 0;
};

// The bytes that end or change a scan, and byte 26, which only the cursor may judge: all
// others can be taken from the buffer a run at a time.
constexpr ByteSet kQuotedStops(std::string_view("\"\0\x1A", 3));
constexpr ByteSet kPlainStops(std::string_view(",\r\n\0\x1A", 5));

void gather_run(InputCursor& in, ScannedText& text, const ByteSet& stops) {
  std::string_view run = in.run_before(stops);
  text.gather(run);
  in.skip(run.size());
}

// After a carriage return: a line feed right after it belongs to the same line end.
void end_line(InputCursor& in) {
  if (!in.reads_line_feed_after_return()) return;
  int c = in.next();
  if (c != kEnd && c != kLineFeed) in.give_back();
}

int skip_blanks(InputCursor& in) {
  int c;
  do {
    c = in.next();
  } while (c == kBlank);
  return c;
}

// Between the quotes everything is kept but NUL; after the closing quote, blanks, then a
// comma or a line end ends the item, and any other byte starts the next one.
void scan_quoted(InputCursor& in, ScannedText& text) {
  text.gather(kQuote);
  int c;
  for (;;) {
    gather_run(in, text, kQuotedStops);
    c = in.next();
    if (c == kEnd || c == kQuote) break;
    if (c != 0) text.gather(c);
  }
  if (c == kEnd) return;
  c = skip_blanks(in);
  if (c == kReturn) {
    end_line(in);
  } else if (c != kComma && c != kEnd) {
    in.give_back();
  }
}

// Only a carriage return ends a line: a run of line feeds is dropped, and with it a
// carriage return right after the run, so the text on either side joins into one item.
void scan_plain(InputCursor& in, ScannedText& text, int c) {
  for (;;) {
    if (c == kLineFeed) {
      do {
        c = in.next();
      } while (c == kLineFeed);
      if (c == kReturn) c = in.next();
      continue;
    }
    if (c == kEnd || c == kComma) return;
    if (c == kReturn) return end_line(in);
    if (c != 0) text.gather(c);
    gather_run(in, text, kPlainStops);
    c = in.next();
  }
}

// A plain item loses its leading blanks and tabs and its trailing blanks; if a quote then
// leads, the item is what follows it up to the next quote.
std::string_view cut_plain(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start);
  if (text.front() == kQuote) {
    text.remove_prefix(1);
    return text.substr(0, text.find(static_cast<char>(kQuote)));
  }
  std::size_t end = text.find_last_not_of(static_cast<char>(kBlank));
  return text.substr(0, end + 1);
}

}  // namespace

ByteString read_item(InputCursor& in, StringSpace& space) {
  int c = skip_blanks(in);
  if (c == kEnd) raise_error(ErrorNumber::input_past_end_of_file);
  ScannedText text(space);
  if (c == kQuote) {
    scan_quoted(in, text);
    return text.cut(text.view().substr(1));
  }
  scan_plain(in, text, c);
  return text.cut(cut_plain(text.view()));
}

}  // namespace velko
