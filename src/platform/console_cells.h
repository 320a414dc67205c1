// The program's screen output (UTF-8 text with the few escape sequences it writes) turned into
// cell operations on a screen of character cells: runs of characters with one attribute on one
// row, clears, the cursor's place and visibility, the alternate screen and the bell. A console
// that is driven through its cell functions (the Windows console) draws from these, so it does
// not depend on how the console itself would read escape sequences.
//
// Understood: ESC [r;cH, ESC [2J, ESC [K, ESC [n;..m (0, 1, 5, 7 and 22, 25, 27), ESC [?25h/l,
// ESC [?1049h/l, CR, LF, BS and BEL. Other sequences are read to their end and have no effect;
// other control characters are ignored. Coordinates are 0-based, rows and columns of the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talveros {

// Attribute bits of a cell.
inline constexpr uint8_t CELL_BOLD = 1;
inline constexpr uint8_t CELL_REVERSE = 2;
inline constexpr uint8_t CELL_BLINK = 4;

class CellSink {
 public:
  virtual ~CellSink() = default;
  // Characters written from (row, col) to the right, all with one attribute; never past the row.
  virtual void write_run(int row, int col, std::u16string_view text, uint8_t attr) = 0;
  // Every cell blank (normal attribute); the cursor stays.
  virtual void clear_screen() = 0;
  // The cells from (row, col) to the end of the row blank (normal attribute).
  virtual void clear_row_from(int row, int col) = 0;
  virtual void move_cursor(int row, int col) = 0;
  virtual void show_cursor(bool visible) = 0;
  virtual void use_alternate_screen(bool on) = 0;
  virtual void bell() = 0;
};

class ConsoleCells {
 public:
  explicit ConsoleCells(CellSink& sink) : sink_(sink) {}

  // The window's size in cells; text wraps at its right edge and stops at its bottom row.
  void set_size(int rows, int cols);

  // Draws the output. A sequence or character cut at the end waits for the next call. The
  // cursor is placed once at the end, where it has moved.
  void feed(std::string_view utf8);

  int row() const { return row_; }
  int col() const { return col_; }
  uint8_t attributes() const { return attr_; }

 private:
  void put(char16_t ch);
  void flush_run();
  void apply_csi(char final);
  void apply_sgr();
  void control(char c);

  CellSink& sink_;
  int rows_ = 25, cols_ = 80;
  int row_ = 0, col_ = 0;  // col_ == cols_: the row is full, the next character wraps
  uint8_t attr_ = 0;
  bool cursor_moved_ = false;

  // The run of characters waiting to be written: from (run_row_, run_col_) with run_attr_.
  std::u16string run_;
  int run_row_ = 0, run_col_ = 0;
  uint8_t run_attr_ = 0;

  enum class State { TEXT, ESC, CSI } state_ = State::TEXT;
  std::string params_;  // of the CSI sequence being read
  char32_t code_point_ = 0;
  int utf8_left_ = 0;  // continuation bytes still expected
};

// The Windows console's attribute word for the cell attributes: light grey on black, bold as
// white, reverse as black on light grey (bold reverse on white), blink as the bright background
// the PC console shows for it.
constexpr uint16_t console_attribute_word(uint8_t attr) {
  constexpr uint16_t GREY = 0x07, BRIGHT = 0x08;  // foreground; the background is the same << 4
  uint16_t fg = GREY, bg = 0;
  if (attr & CELL_BOLD) fg |= BRIGHT;
  if (attr & CELL_REVERSE) {
    bg = fg;
    fg = 0;
  }
  if (attr & CELL_BLINK) bg |= BRIGHT;
  return static_cast<uint16_t>(fg | bg << 4);
}

}  // namespace talveros
