// The screen as a terminal draws it: cells of one character and one attribute, written in runs
// along a row, clears, the cursor's place and visibility, and the bell. The program's picture
// (screen/screen_grid) hands its changes to a CellSink; the byte terminals encode them as escape
// sequences (vt_cells), the Windows console writes them with its own cell functions
// (console_cells_win32). Rows and columns count from 0, in the window.
#pragma once

#include <cstdint>
#include <string_view>

namespace talveros {

// Attribute bits of a cell.
inline constexpr uint8_t CELL_BOLD = 1;
inline constexpr uint8_t CELL_REVERSE = 2;
inline constexpr uint8_t CELL_BLINK = 4;

class CellSink {
 public:
  virtual ~CellSink() = default;
  // A batch of changes begins (the window may have moved or changed its size since the last).
  virtual void begin_frame() {}
  // Characters written from (row, col) to the right, all with one attribute; never past the row.
  virtual void write_run(int row, int col, std::u16string_view text, uint8_t attr) = 0;
  // Every cell blank (normal attribute); the cursor stays.
  virtual void clear_screen() = 0;
  // The cells from (row, col) to the end of the row blank (normal attribute).
  virtual void clear_row_from(int row, int col) = 0;
  virtual void move_cursor(int row, int col) = 0;
  virtual void show_cursor(bool visible) = 0;
  virtual void bell() = 0;
  // The batch is complete: what was drawn reaches the screen now.
  virtual void end_frame() {}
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
