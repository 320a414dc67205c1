/*
 * Keeps a cell grid in step with the program's output and turns it back into a full repaint. feed
 * sorts bytes into text for put and sequences for apply_csi, which moves the cursor, erases or
 * sets attributes. An unfinished sequence stays in esc_ between calls, so output may be split at
 * any byte.
 */
#include "app/screen_shadow.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"

namespace talveros {

void ScreenShadow::clear() {
  for (auto& r : cells_) r.fill(Cell{});
  row_ = col_ = 0;
}

void ScreenShadow::put(uint8_t ch, bool glyph) {
  if (col_ >= COLS) return;  // the program never writes past column 80; the cursor stays there
  cells_[row_][col_] = Cell{ch, attr_, glyph};
  ++col_;
}

void ScreenShadow::glyph(uint8_t code) { put(code, true); }

void ScreenShadow::apply_csi(std::string_view params, char final) {
  switch (final) {
    case 'H': {
      // A missing number counts as 1, and the clamp keeps the cell index in range: 12;40 gives
      // row_ 11 and col_ 39, and 99;1 gives row_ 24.
      int r = 1, c = 1;
      std::string p(params);
      if (!p.empty()) {
        r = std::atoi(p.c_str());
        auto semi = p.find(';');
        if (semi != std::string::npos) c = std::atoi(p.c_str() + semi + 1);
      }
      row_ = std::clamp(r, 1, ROWS) - 1;
      col_ = std::clamp(c, 1, COLS) - 1;
      break;
    }
    case 'J':
      if (params == "2") {
        for (auto& r : cells_) r.fill(Cell{});
        row_ = col_ = 0;
      }
      break;
    case 'K':
      for (int c = col_; c < COLS; ++c) cells_[row_][c] = Cell{};
      break;
    case 'm': {
      // Only the first number is read, so bold and reverse must come as separate sequences; 1 and
      // then 7 add up to attr_ 3.
      int n = params.empty() ? 0 : std::atoi(std::string(params).c_str());
      if (n == 0) attr_ = 0;
      if (n == 1) attr_ |= 1;
      if (n == 7) attr_ |= 2;
      break;
    }
    case 'l':
      if (params == "?25") cursor_visible_ = false;
      break;
    case 'h':
      if (params == "?25") cursor_visible_ = true;
      break;
    default:
      break;
  }
}

void ScreenShadow::feed(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    if (!esc_.empty()) {
      esc_.push_back(c);
      if (esc_.size() == 2 && c != '[') {
        esc_.clear();
      } else if (esc_.size() > 2 && b >= 0x40 && b <= 0x7E) {
        // For ESC [7m the 4 bytes gathered give params 7 and final m.
        apply_csi(std::string_view(esc_).substr(2, esc_.size() - 3), c);
        esc_.clear();
      } else if (esc_.size() > 24) {
        // Drops a sequence that does not end, so it cannot swallow all the text that follows.
        esc_.clear();
      }
      continue;
    }
    switch (b) {
      case 0x1B: esc_.assign(1, c); break;
      case '\r': col_ = 0; break;
      case '\n': if (row_ < ROWS - 1) ++row_; break;
      case '\b': if (col_ > 0) --col_; break;
      case '\a': break;
      default:
        if (b >= 0x20 && b != 0x7F) put(b, false);
        break;
    }
  }
}

std::string ScreenShadow::repaint(bool utf8) const {
  std::string out = "\x1b[0m\x1b[2J";
  for (int r = 0; r < ROWS; ++r) {
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    uint8_t attr = 0;
    int last = COLS - 1;
    if (r == ROWS - 1) last = COLS - 2;  // never the last cell of the last row
    for (int c = 0; c <= last; ++c) {
      const Cell& cell = cells_[r][c];
      if (cell.attr != attr) {
        out += "\x1b[0m";
        if (cell.attr & 1) out += "\x1b[1m";
        if (cell.attr & 2) out += "\x1b[7m";
        attr = cell.attr;
      }
      // Codes such as 1BH can be stored by glyph(); sent raw they would act as controls.
      if (cell.glyph || cell.ch >= 0x80) {
        append_glyph(out, cell.ch, utf8);
      } else {
        out.push_back(static_cast<char>(cell.ch));
      }
    }
    if (attr) out += "\x1b[0m";
  }
  // Restores the cursor and attributes, so later output continues as if nothing had been
  // repainted.
  out += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(col_ + 1) + "H";
  if (attr_ & 1) out += "\x1b[1m";
  if (attr_ & 2) out += "\x1b[7m";
  out += cursor_visible_ ? "\x1b[?25h" : "\x1b[?25l";
  return out;
}

}  // namespace talveros
