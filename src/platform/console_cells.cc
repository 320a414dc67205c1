/*
 * Reads terminal output byte by byte and turns it into drawing calls on a cell sink. feed()
 * decodes UTF-8 and escape sequences, put() gathers characters into a run, and the sequence
 * handlers change position or attributes or call the sink. A waiting run has to be flushed before
 * any other sink call, or the operations would arrive out of order. Parser state survives between
 * feeds, while a run does not.
 */
#include "platform/console_cells.h"

#include <algorithm>
#include <cstdlib>

namespace talveros {
namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;
constexpr size_t MAX_PARAMS = 16;  // longer parameter lists are not the program's: dropped

// Text that is empty or holds a non-digit gives the fallback. The cap at 9999 keeps a long row of
// digits from overflowing the int.
int number_or(std::string_view text, int fallback) {
  if (text.empty()) return fallback;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return fallback;
    n = std::min(n * 10 + (c - '0'), 9999);
  }
  return n;
}

}  // namespace

// The waiting run goes out first because it was placed for the old size. col_ may stay equal to
// cols_, which means a full row.
void ConsoleCells::set_size(int rows, int cols) {
  flush_run();
  rows_ = std::max(rows, 1);
  cols_ = std::max(cols, 1);
  row_ = std::min(row_, rows_ - 1);
  col_ = std::min(col_, cols_);
}

void ConsoleCells::flush_run() {
  if (run_.empty()) return;
  sink_.write_run(run_row_, run_col_, run_, run_attr_);
  run_.clear();
}

void ConsoleCells::put(char16_t ch) {
  if (col_ >= cols_) {
    // Wrapping as a terminal does; at the bottom right there is no row to wrap to.
    if (row_ >= rows_ - 1) return;
    ++row_;
    col_ = 0;
  }
  // Cursor moves and attribute changes do not flush by themselves; the run ends here, when the
  // next character no longer continues it. After "cd" from column 0 and a backspace, 0 + 2 differs
  // from column 1, so a new run starts.
  if (!run_.empty() && (run_row_ != row_ || run_col_ + static_cast<int>(run_.size()) != col_ || run_attr_ != attr_))
    flush_run();
  if (run_.empty()) {
    run_row_ = row_;
    run_col_ = col_;
    run_attr_ = attr_;
  }
  run_.push_back(ch);
  ++col_;
  cursor_moved_ = true;
}

void ConsoleCells::apply_sgr() {
  std::string_view rest(params_);
  for (;;) {
    size_t semi = rest.find(';');
    // An empty parameter counts as 0, so a bare ESC [m resets everything. The list applies from
    // left to right: 0;1 clears first and then leaves only bold.
    switch (number_or(rest.substr(0, semi), 0)) {
      case 0: attr_ = 0; break;
      case 1: attr_ |= CELL_BOLD; break;
      case 5: attr_ |= CELL_BLINK; break;
      case 7: attr_ |= CELL_REVERSE; break;
      case 22: attr_ &= ~CELL_BOLD; break;
      case 25: attr_ &= ~CELL_BLINK; break;
      case 27: attr_ &= ~CELL_REVERSE; break;
      default: break;
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
}

void ConsoleCells::apply_csi(char final) {
  std::string_view p(params_);
  switch (final) {
    case 'H':
    case 'f': {
      size_t semi = p.find(';');
      int r = number_or(p.substr(0, semi), 1);
      int c = semi == std::string_view::npos ? 1 : number_or(p.substr(semi + 1), 1);
      row_ = std::clamp(r, 1, rows_) - 1;
      col_ = std::clamp(c, 1, cols_) - 1;
      cursor_moved_ = true;
      break;
    }
    case 'J':
      if (p == "2") {
        flush_run();
        sink_.clear_screen();
      }
      break;
    case 'K':
      if (p.empty() || p == "0") {
        flush_run();
        // On a full row the cursor stands past the last cell, so there is nothing to erase.
        if (col_ < cols_) sink_.clear_row_from(row_, col_);
      }
      break;
    case 'm':
      apply_sgr();
      break;
    case 'h':
    case 'l': {
      bool on = final == 'h';
      if (p == "?25") {
        flush_run();
        sink_.show_cursor(on);
      } else if (p == "?1049") {
        flush_run();
        sink_.use_alternate_screen(on);
        if (on) sink_.clear_screen();
        cursor_moved_ = true;  // the other screen has its own cursor
      }
      break;
    }
    default:
      break;
  }
}

void ConsoleCells::control(char c) {
  switch (c) {
    case '\r': col_ = 0; cursor_moved_ = true; break;
    case '\n': if (row_ < rows_ - 1) ++row_; cursor_moved_ = true; break;
    case '\b': if (col_ > 0) col_ = std::min(col_, cols_) - 1; cursor_moved_ = true; break;
    case '\a': flush_run(); sink_.bell(); break;
    default: break;
  }
}

void ConsoleCells::feed(std::string_view utf8) {
  for (char c : utf8) {
    auto b = static_cast<uint8_t>(c);
    if (utf8_left_ > 0) {
      if ((b & 0xC0) == 0x80) {
        code_point_ = (code_point_ << 6) | (b & 0x3F);
        // A cell holds one UTF-16 unit, so characters above 0xFFFF show as a replacement. C3 A9
        // gives 03 << 6 | 29 = E9, which is é.
        if (--utf8_left_ == 0) put(code_point_ <= 0xFFFF ? static_cast<char16_t>(code_point_) : REPLACEMENT);
        continue;
      }
      utf8_left_ = 0;  // cut short: the broken character shows as one replacement
      // The byte that broke the character is not lost: it goes on below and is read as text or as
      // the start of something new.
      put(REPLACEMENT);
    }
    switch (state_) {
      case State::ESC:
        if (c == '[') {
          state_ = State::CSI;
          params_.clear();
        } else {
          state_ = State::TEXT;  // a two-byte sequence: nothing the program writes
        }
        continue;
      case State::CSI:
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::TEXT;
          if (params_.size() <= MAX_PARAMS) apply_csi(c);
        } else if (b >= 0x20 && b < 0x40) {
          // One character beyond MAX_PARAMS is still stored, so that the length itself marks the
          // list as too long when the final byte comes.
          if (params_.size() <= MAX_PARAMS) params_.push_back(c);
        } else {
          state_ = State::TEXT;  // not a sequence after all
        }
        continue;
      case State::TEXT:
        break;
    }
    if (b == 0x1B) {
      state_ = State::ESC;
    } else if (b < 0x20 || b == 0x7F) {
      control(c);
    } else if (b < 0x80) {
      // Bytes 0xC0, 0xC1 and from 0xF5 up never start valid UTF-8; like stray continuation bytes
      // they end in the last branch.
      put(static_cast<char16_t>(b));
    } else if (b >= 0xC2 && b <= 0xDF) {
      code_point_ = b & 0x1F;
      utf8_left_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      code_point_ = b & 0x0F;
      utf8_left_ = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      code_point_ = b & 0x07;
      utf8_left_ = 3;
    } else {
      put(REPLACEMENT);
    }
  }
  flush_run();
  if (cursor_moved_) {
    // After a full row col_ equals cols_, so the cursor is held on the last column.
    sink_.move_cursor(row_, std::min(col_, cols_ - 1));
    cursor_moved_ = false;
  }
}

}  // namespace talveros
