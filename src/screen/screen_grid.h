// The picture the program paints: 80 x 25 cells of one character (a Unicode code point) and one
// attribute, the cursor's place and visibility, and the bells rung. The screen kit draws into it;
// the terminal is brought up to date from it (send), with only the cells written since the last
// send, so that what was overwritten meanwhile never travels; after the terminal lost its
// picture (a resize, a continue after a stop) the whole picture is sent again from here.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "platform/console_cells.h"

namespace talveros {

struct Cell {
  char32_t ch = U' ';
  uint8_t attr = 0;  // CELL_BOLD, CELL_REVERSE
  bool operator==(const Cell&) const = default;
};

class ScreenGrid {
 public:
  static constexpr int ROWS = 25;
  static constexpr int COLS = 80;

  ScreenGrid() { cleared_from_.fill(COLS); }

  // Rows and columns count from 0; places outside the picture are clamped to its edge.
  void move_to(int row, int col);
  // The character at the cursor with the attributes in effect; the cursor moves one column right.
  // Nothing is drawn past the last column (the program never writes there); the cursor stays.
  void put(char32_t ch);
  void carriage_return() { col_ = 0; }
  void line_feed() {
    if (row_ < ROWS - 1) ++row_;
  }
  void backspace() {
    if (col_ > 0) --col_;
  }
  // Every cell blank, the cursor at the top left (as the PC console clears).
  void clear();
  // The cells from the cursor to the end of its row blank.
  void clear_to_end_of_row();
  void set_attributes(uint8_t attr) { attr_ = attr; }
  uint8_t attributes() const { return attr_; }
  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }
  void ring_bell() { ++bells_; }

  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }
  const Cell& cell(int row, int col) const { return cells_[row][col]; }

  // Whether send has anything to do.
  bool changed() const;
  // The terminal no longer shows the picture: the next send paints all of it.
  void invalidate() { lost_ = true; }
  // Brings the terminal up to date, as one frame of the sink.
  void send(CellSink& sink);

 private:
  // The cells [from, to) of a row, split where the attribute changes.
  void send_cells(CellSink& sink, int row, int from, int to) const;
  void send_all(CellSink& sink) const;
  void send_written(CellSink& sink) const;
  void forget_writes();
  void touch(int row) {
    rows_touched_.set(static_cast<size_t>(row));
    last_touch_[row] = ++touches_;
  }

  std::array<std::array<Cell, COLS>, ROWS> cells_{};
  int row_ = 0, col_ = 0;
  uint8_t attr_ = 0;
  bool cursor_visible_ = true;
  int bells_ = 0;

  // What changed since the last send.
  std::array<std::bitset<COLS>, ROWS> written_{};
  std::array<int, ROWS> cleared_from_{};  // COLS: the row was not cleared
  std::bitset<ROWS> rows_touched_;
  // When each row was last touched: a frame sends the rows in that order, so that the picture
  // grows on the terminal as it was painted (the status before the message painted after it),
  // also for a reader that sees the frame in pieces.
  std::array<uint32_t, ROWS> last_touch_{};
  uint32_t touches_ = 0;
  bool screen_cleared_ = false;
  bool lost_ = false;

  // What the terminal shows of the cursor; -1: not known yet.
  int sent_row_ = -1, sent_col_ = -1;
  bool sent_visible_ = true;
};

}  // namespace talveros
