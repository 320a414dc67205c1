// A copy of what the program has painted, kept from its own output, so that the picture can be
// painted again after the terminal window was too small (or was cleared by someone else).
// It understands exactly the sequences the program writes: ESC [r;cH, ESC [2J, ESC [K, ESC [n m,
// ESC [?25l/h, BS, CR, LF and BEL.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talveros {

class ScreenShadow {
 public:
  static constexpr int ROWS = 25;
  static constexpr int COLS = 80;

  ScreenShadow() { clear(); }

  // Program output in CP437 with escape sequences.
  void feed(std::string_view cp437);
  // A glyph drawn through the glyph call (arrows, house sign), with the current attributes.
  void glyph(uint8_t code);

  // The sequence that paints the whole picture again; glyphs are appended through append_glyph.
  std::string repaint(bool utf8) const;

  // Attributes in effect for the next character: bit 0 bold, bit 1 reverse.
  uint8_t attributes() const { return attr_; }
  // Where the cursor stands, counted from 1 as goto_xy takes it.
  int cursor_row() const { return row_ + 1; }
  int cursor_col() const { return col_ + 1; }

 private:
  struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0;  // bit 0 bold, bit 1 reverse
    bool glyph = false;
  };
  void clear();
  void put(uint8_t ch, bool glyph);
  void apply_csi(std::string_view params, char final);

  std::array<std::array<Cell, COLS>, ROWS> cells_;
  int row_ = 0, col_ = 0;
  uint8_t attr_ = 0;
  bool cursor_visible_ = true;
  std::string esc_;  // an escape sequence being read
};

}  // namespace talveros
