#include "platform/vt_cells.h"

#include "platform/cp437.h"

namespace talveros {
namespace {

constexpr int COLUMNS = 80;

void append_number(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

void VtCells::place(int row, int col) {
  if (row == row_ && col == col_) return;
  out_ += "\x1b[";
  append_number(out_, row + 1);
  out_ += ';';
  append_number(out_, col + 1);
  out_ += 'H';
  row_ = row;
  col_ = col;
}

void VtCells::set_attributes(uint8_t attr) {
  if (attr == attr_) return;
  // Switching one off needs the reset; from there (or from fewer) only what is added.
  if (attr_ & ~attr) {
    out_ += "\x1b[0m";
    attr_ = 0;
  }
  if ((attr & CELL_BOLD) && !(attr_ & CELL_BOLD)) out_ += "\x1b[1m";
  if ((attr & CELL_BLINK) && !(attr_ & CELL_BLINK)) out_ += "\x1b[5m";
  if ((attr & CELL_REVERSE) && !(attr_ & CELL_REVERSE)) out_ += "\x1b[7m";
  attr_ = attr;
}

void VtCells::write_run(int row, int col, std::u16string_view text, uint8_t attr) {
  if (text.empty()) return;
  place(row, col);
  set_attributes(attr);
  bool utf8 = terminal_.utf8();
  for (char16_t ch : text) {
    if (ch >= 0x20 && ch < 0x7F) {
      out_.push_back(static_cast<char>(ch));
    } else if (utf8) {
      append_utf8(out_, ch);
    } else if (auto code = unicode_to_cp437(ch)) {
      append_glyph(out_, *code, false);
    } else {
      out_.push_back('?');
    }
  }
  col_ += static_cast<int>(text.size());
  // At the right edge the terminal holds the cursor in a state of its own (wrap pending): the
  // next run places it explicitly.
  if (col_ >= COLUMNS) row_ = col_ = -1;
}

void VtCells::clear_screen() {
  set_attributes(0);
  // ESC [2J leaves the cursor where it is on VT100-style terminals: the next run places it.
  out_ += "\x1b[2J";
  row_ = col_ = -1;
}

void VtCells::clear_row_from(int row, int col) {
  place(row, col);
  set_attributes(0);
  out_ += "\x1b[K";
}

void VtCells::move_cursor(int row, int col) { place(row, col); }

void VtCells::show_cursor(bool visible) { out_ += visible ? "\x1b[?25h" : "\x1b[?25l"; }

void VtCells::bell() { out_ += '\a'; }

void VtCells::end_frame() {
  set_attributes(0);
  if (out_.empty()) return;
  terminal_.write(out_);
  bytes_written_ += out_.size();
  ++writes_;
  out_.clear();
}

}  // namespace talveros
