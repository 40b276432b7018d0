#include "runtime/files/item_reader.h"

#include <string_view>

#include "runtime/errors/raise_error.h"
#include "runtime/files/input_cursor.h"
#include "runtime/strings/byte_set.h"
#include "runtime/strings/string_builder.h"
#include "runtime/strings/string_space.h"

namespace velko {
namespace {

constexpr int kBlank = ' ';
constexpr int kQuote = '"';
constexpr int kComma = ',';
constexpr int kReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kEnd = InputCursor::kEnd;

// The scanned text and its terminator must stay within the longest string.
void gather(StringBuilder& text, int byte) {
  if (text.size() + 2 > StringSpace::kMaxLength) raise_error(ErrorNumber::illegal_function_call);
  text.append(static_cast<char>(byte));
}

// A run of bytes at once, with the charges and the failure that gathering them one by one
// would give.
void gather(StringBuilder& text, std::string_view run) {
  if (text.size() + run.size() + 1 > StringSpace::kMaxLength || !text.fits(run.size())) {
    for (char c : run)
      gather(text, static_cast<unsigned char>(c));
    return;
  }
  text.append(run);
}

// The bytes that end or change a scan, and byte 26, which only the cursor may judge: all
// others can be taken from the buffer a run at a time.
constexpr ByteSet kQuotedStops(std::string_view("\"\0\x1A", 3));
constexpr ByteSet kPlainStops(std::string_view(",\r\n\0\x1A", 5));

void gather_run(InputCursor& in, StringBuilder& text, const ByteSet& stops) {
  std::string_view run = in.run_before(stops);
  gather(text, run);
  in.skip(run.size());
}

// After a carriage return: a line feed right after it belongs to the same line end.
void end_line(InputCursor& in) {
  if (!in.reads_line_feed_after_return()) return;
  int c = in.next();
  if (c != kEnd && c != kLineFeed) in.unread();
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
void scan_quoted(InputCursor& in, StringBuilder& text) {
  gather(text, kQuote);
  int c;
  for (;;) {
    gather_run(in, text, kQuotedStops);
    c = in.next();
    if (c == kEnd || c == kQuote) break;
    if (c == 0) {
      in.skip_nuls();  // dropped, the whole run at once
    } else {
      gather(text, c);
    }
  }
  if (c == kEnd) return;
  c = skip_blanks(in);
  if (c == kReturn) {
    end_line(in);
  } else if (c != kComma && c != kEnd) {
    in.unread();
  }
}

// Only a carriage return ends a line: a run of line feeds is dropped, and with it a
// carriage return right after the run, so the text on either side joins into one item.
void scan_plain(InputCursor& in, StringBuilder& text, int c) {
  for (;;) {
    if (c == kLineFeed) {
      in.note_bare_line_feed();
      do {
        c = in.next();
      } while (c == kLineFeed);
      if (c == kReturn) c = in.next();
      continue;
    }
    if (c == kEnd || c == kComma) return;
    if (c == kReturn) return end_line(in);
    if (c == 0) {
      in.skip_nuls();  // dropped, the whole run at once
    } else if (kPlainStops.contains(static_cast<char>(c))) {
      gather(text, c);  // byte 26 from a stream, which is data there
    } else {
      in.unread();  // to be gathered with the run it begins
    }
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

ByteString read_item(InputCursor& in, StringSpace& space, StringBuffer* reused) {
  StringBuilder text(space, reused);
  int c = skip_blanks(in);
  if (c == kEnd) raise_error(ErrorNumber::input_past_end_of_file);
  if (c == kQuote) {
    scan_quoted(in, text);
    return text.take(text.view().substr(1));
  }
  scan_plain(in, text, c);
  return text.take(cut_plain(text.view()));
}

}  // namespace velko
