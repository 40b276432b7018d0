#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/console/cursor_reply.h"
#include "runtime/console/direct_output.h"
#include "runtime/console/display.h"
#include "runtime/console/glyph_table.h"
#include "runtime/console/terminal_pen.h"
#include "runtime/console/terminal_view.h"

namespace velko {

class TerminalHost;
class TerminalCodes;

struct TerminalOptions {
  DisplayGeometry geometry;  // the console's grid and where the cursor started
  int screen_rows = 25;      // the terminal's own size, which may exceed the grid
  int screen_columns = 80;
  GlyphTable glyphs;     // how the terminal is sent each code's glyph
  bool colour = true;    // false when the user asked for no colour (NO_COLOR)
  bool answers = false;  // whether the terminal answered the cursor query at start-up
};

// Draws the console's cells on the terminal on standard output, with the sequences of that
// terminal's kind:
//   cursor_to         places the cursor before a run of cells that does not follow the last
//   CR, CR LF         to column 1 of the same row, or of the next row inside the window
//   scroll_region     rows 1 to R-1 from take-over on (as many of them as the terminal has),
//                     so that a scroll leaves row R alone; whole_screen_region, the whole
//                     screen again, before direct output and at give-back
//   scroll_forward    at the window's bottom row, scrolls the window one row; at the last
//                     row, as many times as the screen has rows, scrolls it into the
//                     terminal's history
//   erase_to_end_of_line, or blanks where the terminal does not erase with the background
//                     colour: a row of blanks with the fill attribute
//   reset_attributes, blink, foreground, background (bold for bright colours on a terminal
//                     of 8): the attribute of the cells that follow, only when it changes
//   hide_cursor, show_cursor  while printing, and at give-back
//   autowrap_off, autowrap_on  the terminal's own line wrap never acts while drawing: it is
//                     switched off while drawing unless the terminal wraps late (am and
//                     xenl), and it is on for direct output, which then appears whole at any
//                     width
//   delete_line, insert_line  on a terminal without a scroll region, the window's top row
//                     out and a blank row in above row R, which so stays where it is
//   erase_to_end_of_line  after a row drawn anew, past the grid's columns
//   bell
// Output gathers in a buffer and goes out in writes of a few KiB, and at flush, which the
// console calls whenever the host is about to wait. At each write the host is given the bytes
// that would give the terminal back with the cursor below what is on it, for a signal that
// stops or ends the run before the console can.
// It shows the grid's rows that its view holds (terminal_view.h). A redraw (after a resume or
// a resize) draws only the run's own rows again; the rows above are the user's and stay as
// they are. After a resize a terminal that answers is asked where its cursor is: one that
// moved the rows (a pane grown with history brings rows back above them) has them drawn where
// it put them. After a resume, lines the shell wrote that may have scrolled the screen (the
// terminal's cursor on its last row, or the run's rows filling the view of a terminal that
// does not answer) have moved the rows by as much as nothing tells: the whole screen is
// scrolled into the terminal's history first, so that no copy of them stays in view.
class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(TerminalHost& host, std::unique_ptr<TerminalCodes> codes,
                  const TerminalOptions& options);
  ~TerminalDisplay() override;

  DisplayGeometry geometry() override { return options_.geometry; }
  void take_over(const CellGrid& grid) override;
  void write_cells(int row, int column, std::span<const Cell> cells) override;
  void scroll_up(int top, int bottom, Attribute fill) override;
  void blank(int top, int bottom, Attribute fill) override;
  void hide_cursor() override;
  void write_direct(int row, int column, std::string_view bytes) override;
  void bell() override;
  void flush(int row, int column) override;
  void redraw(int cursor_row, bool resumed) override;
  void give_back(int row, int column) override;

 private:
  // The bytes that give the terminal back as give_back does, with the cursor where the last
  // flush put it, or at the start of the row below direct output (the screen's size as last
  // measured).
  std::string restore_sequence() const;
  // Terminal rows and columns from here on, unless named grid rows.
  void move_to(int row, int column);
  bool taken_over() const { return grid_ != nullptr; }
  // Grid row `row` on terminal row `at`.
  void draw_row(int row, int at);
  // Where the terminal has its cursor, when it answers.
  std::optional<CursorPosition> ask_cursor();
  // How many rows lower than before the terminal shows the run's rows, by where it now has
  // the cursor that was on screen row `was_row` (0: not known); 0 when it does not say.
  int rows_moved(int was_row);
  // Whether what the shell wrote while the run was stopped may have scrolled the screen: not
  // when the terminal has its cursor above the last row, where a line feed that scrolls leaves
  // it. When it does not answer, taken to have scrolled where the run's rows fill the view
  // (nothing of the user's is in view to keep), and not otherwise: the rows above the run stay
  // the user's, as a shell's few lines below the run mostly leave them.
  bool shell_may_have_scrolled();
  // Scrolls everything on the screen into the terminal's history, leaving it blank.
  void push_screen_into_history();
  // The run's rows in view, each `lift` rows higher than its place.
  void repaint(int lift);
  // Scrolls the terminal so that grid row `row` is in view, when it lies below it.
  void follow(int row);
  void blank_row(int row, Attribute fill);
  void paint_blanks(int row, int from, int to, Attribute fill);
  void pay_owed_blanks();
  void set_region();
  void release_region();
  // After direct output: the terminal's line wrap off where it could act, and the window's
  // region again.
  void resume_drawing();
  void emit(std::string_view bytes) { pen_.emit(bytes); }
  void write_out();
  void write_out_if_full();

  TerminalHost& host_;
  std::unique_ptr<TerminalCodes> codes_;
  TerminalOptions options_;
  TerminalView view_;
  TerminalPen pen_;
  bool given_back_ = false;
  bool cursor_hidden_ = false;
  // The cells of a row that a scroll brought in whose fill attribute is not painted yet.
  struct Owed {
    int row;
    int from;  // this column and those after it
    Attribute fill;
  };
  std::optional<Owed> owed_;
  const CellGrid* grid_ = nullptr;  // the console's, from take_over on; null before
  // Where a signal would leave the cursor: the console's cursor at the last flush, or the
  // terminal's after the last cells drawn.
  CursorPosition cursor_after_restore_;
  std::string restore_;  // the restore bytes the host holds
  int written_row_ = 0;  // the terminal's cursor row as the bytes written leave it; 0: not known
  // While direct output is on the terminal, what a redraw replays of it.
  std::optional<DirectOutput> direct_;
};

// The terminal display for standard output: null when standard output is not a terminal,
// or is one that cannot place its cursor, which gets the printed bytes as a plain stream.
// Asks the terminal where its cursor is, waiting up to a second for its answer.
std::unique_ptr<Display> open_terminal_display(TerminalHost& host);

}  // namespace velko
