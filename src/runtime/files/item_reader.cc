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

// One scan: where its bytes come from, the text they are gathered into, and its rules.
struct Scan {
  InputCursor& in;
  StringBuilder& text;
  const ItemRules& rules;

  bool ends_line(int c) const {
    return c == kReturn || (c == kLineFeed && rules.line_feed_ends_line);
  }
};

// The scanned text and its terminator must stay within the longest string.
void gather(Scan& s, int byte) {
  if (s.text.size() + 2 > s.rules.longest) raise_error(ErrorNumber::illegal_function_call);
  s.text.append(static_cast<char>(byte));
}

// A run of bytes at once, with the charges and the failure that gathering them one by one
// would give.
void gather(Scan& s, std::string_view run) {
  if (s.text.size() + run.size() + 1 > s.rules.longest || !s.text.fits(run.size())) {
    for (char c : run)
      gather(s, static_cast<unsigned char>(c));
    return;
  }
  s.text.append(run);
}

// The bytes that end or change a scan, and byte 26, which only the cursor may judge: all
// others can be taken from the buffer a run at a time.
constexpr ByteSet kQuotedStops(std::string_view("\"\0\x1A", 3));
constexpr ByteSet kPlainStops(std::string_view(",\r\n\0\x1A", 5));

void gather_run(Scan& s, const ByteSet& stops) {
  std::string_view run = s.in.run_before(stops);
  gather(s, run);
  s.in.skip(run.size());
}

// After a line end: a line feed right after a carriage return belongs to the same line end.
void end_line(InputCursor& in, int c) {
  if (c != kReturn || !in.reads_line_feed_after_return()) return;
  c = in.next();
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
void scan_quoted(Scan& s) {
  InputCursor& in = s.in;
  gather(s, kQuote);
  int c;
  for (;;) {
    gather_run(s, kQuotedStops);
    c = in.next();
    if (c == kEnd || c == kQuote) break;
    if (c == 0) {
      in.skip_nuls();  // dropped, the whole run at once
    } else {
      gather(s, c);
    }
  }
  if (c == kEnd) return;
  c = skip_blanks(in);
  if (s.ends_line(c)) {
    end_line(in, c);
  } else if (c != kComma && c != kEnd) {
    in.unread();
  }
}

// Unless the rules let a line feed end a line, only a carriage return ends one: a run of line
// feeds is dropped, and with it a carriage return right after the run, so the text on either
// side joins into one item.
void scan_plain(Scan& s, int c) {
  InputCursor& in = s.in;
  for (;;) {
    if (c == kLineFeed && !s.rules.line_feed_ends_line) {
      in.note_bare_line_feed();
      do {
        c = in.next();
      } while (c == kLineFeed);
      if (c == kReturn) c = in.next();
      continue;
    }
    if (c == kEnd || c == kComma) return;
    if (s.ends_line(c)) return end_line(in, c);
    if (c == 0) {
      in.skip_nuls();  // dropped, the whole run at once
    } else if (kPlainStops.contains(static_cast<char>(c))) {
      gather(s, c);  // byte 26 from a stream, which is data there
    } else {
      in.unread();  // to be gathered with the run it begins
    }
    gather_run(s, kPlainStops);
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

ByteString read_item(InputCursor& in, StringSpace& space, const ItemRules& rules,
                     StringBuffer* reused) {
  StringBuilder text(space, reused);
  Scan s{in, text, rules};
  int c = skip_blanks(in);
  if (c == kEnd) raise_error(ErrorNumber::input_past_end_of_file);
  if (c == kQuote) {
    scan_quoted(s);
    return text.take(text.view().substr(1));
  }
  scan_plain(s, c);
  return text.take(cut_plain(text.view()));
}

}  // namespace velko
