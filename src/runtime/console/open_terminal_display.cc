/*
 * Decides whether standard output can be drawn on as a screen, and if so measures it and builds
 * the display. The result is null when it is no terminal or cannot place its cursor.
 */
#include "runtime/console/terminal_display.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "host/terminal_codes.h"
#include "host/terminal_host.h"
#include "runtime/console/cursor_reply.h"

namespace velko {
namespace {

constexpr int kMaxRows = 255;
constexpr int kDefaultRows = 25;

bool asks_for_no_colour(TerminalHost& host) {
  std::optional<std::string_view> value = host.environment_value("NO_COLOR");
  return value && !value->empty();
}

}  // namespace

std::unique_ptr<Display> open_terminal_display(TerminalHost& host) {
  if (!host.standard_output_is_terminal()) return nullptr;
  std::unique_ptr<TerminalCodes> codes = host.terminal_codes();
  if (!codes->can_place_cursor()) return nullptr;

  TerminalSize size = host.terminal_size();
  TerminalOptions options;
  DisplayGeometry& g = options.geometry;
  // A terminal of 60 columns gets a width of 40; one of 80 or more, or a reported 0, gets 80.
  g.width = size.columns > 0 && size.columns < 80 ? 40 : 80;
  // With 300 rows the grid gets 255 while screen_rows stays 300; 1 or 0 counts as 25 in both.
  g.rows = size.rows >= 2 ? std::min(size.rows, kMaxRows) : kDefaultRows;
  options.screen_rows = size.rows >= 2 ? size.rows : g.rows;
  options.screen_columns = size.columns > 0 ? size.columns : g.width;
  options.colour = !asks_for_no_colour(host);

  std::optional<CursorPosition> cursor = ask_cursor_position(host, *codes);
  // After the query, whose wait the host spends on the locale's probe.
  options.glyphs = GlyphTable::for_locale_of(host);
  options.answers = cursor.has_value();
  g.cursor_row = cursor ? std::clamp(cursor->row, 1, g.rows) : g.rows;
  // Column width + 1 is the pending wrap after a full row, so the clamp lets it through.
  g.cursor_column = cursor ? std::clamp(cursor->column, 1, g.width + 1) : 1;
  return std::make_unique<TerminalDisplay>(host, std::move(codes), options);
}

}  // namespace velko
