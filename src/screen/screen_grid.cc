#include "screen/screen_grid.h"

#include <algorithm>
#include <string>

namespace talveros {
namespace {

// Unchanged cells between two written ones are sent along when there are at most this many:
// cheaper than the cursor placement a new run would need.
constexpr int MERGED_GAP = 4;

// The end of what is drawn of a row: the last cell of the last row never is, as a terminal would
// scroll the picture up.
int last_column(int row) { return row == ScreenGrid::ROWS - 1 ? ScreenGrid::COLS - 1 : ScreenGrid::COLS; }

// Calls send(from, to) for each stretch of the columns [0, end) that marked picks, a gap of at
// most MERGED_GAP unpicked columns inside a stretch.
template <typename Marked, typename Send>
void for_each_stretch(int end, Marked marked, Send send) {
  int c = 0;
  while (c < end) {
    if (!marked(c)) {
      ++c;
      continue;
    }
    int start = c, last = c;
    for (; c < end; ++c) {
      if (marked(c))
        last = c;
      else if (c - last > MERGED_GAP)
        break;
    }
    send(start, last + 1);
    c = last + 1;
  }
}

}  // namespace

void ScreenGrid::move_to(int row, int col) {
  row_ = std::clamp(row, 0, ROWS - 1);
  col_ = std::clamp(col, 0, COLS - 1);
}

void ScreenGrid::put(char32_t ch) {
  if (col_ >= COLS) return;
  cells_[row_][col_] = Cell{ch, attr_};
  written_[row_].set(static_cast<size_t>(col_));
  touch(row_);
  ++col_;
}

void ScreenGrid::clear() {
  for (auto& row : cells_) row.fill(Cell{});
  forget_writes();
  screen_cleared_ = true;
  row_ = col_ = 0;
}

void ScreenGrid::clear_to_end_of_row() {
  if (col_ >= COLS) return;
  for (int c = col_; c < COLS; ++c) {
    cells_[row_][c] = Cell{};
    written_[row_].reset(static_cast<size_t>(c));
  }
  cleared_from_[row_] = std::min(cleared_from_[row_], col_);
  touch(row_);
}

bool ScreenGrid::changed() const {
  return lost_ || screen_cleared_ || rows_touched_.any() || bells_ > 0 || row_ != sent_row_ ||
         std::min(col_, COLS - 1) != sent_col_ || cursor_visible_ != sent_visible_;
}

void ScreenGrid::forget_writes() {
  for (auto& w : written_) w.reset();
  cleared_from_.fill(COLS);
  rows_touched_.reset();
}

void ScreenGrid::send_cells(CellSink& sink, int row, int from, int to) const {
  std::u16string text;
  while (from < to) {
    uint8_t attr = cells_[row][from].attr;
    int start = from;
    text.clear();
    for (; from < to && cells_[row][from].attr == attr; ++from) {
      char32_t ch = cells_[row][from].ch;
      text.push_back(ch <= 0xFFFF ? static_cast<char16_t>(ch) : u'\uFFFD');
    }
    sink.write_run(row, start, text, attr);
  }
}

void ScreenGrid::send_all(CellSink& sink) const {
  sink.clear_screen();
  for (int r = 0; r < ROWS; ++r) {
    for_each_stretch(
        last_column(r), [&](int c) { return !(cells_[r][c] == Cell{}); },
        [&](int from, int to) { send_cells(sink, r, from, to); });
  }
}

void ScreenGrid::send_written(CellSink& sink) const {
  if (screen_cleared_) sink.clear_screen();
  std::array<int, ROWS> order;
  int count = 0;
  for (int r = 0; r < ROWS; ++r)
    if (rows_touched_.test(static_cast<size_t>(r))) order[count++] = r;
  std::sort(order.begin(), order.begin() + count, [&](int a, int b) { return last_touch_[a] < last_touch_[b]; });
  for (int i = 0; i < count; ++i) {
    int r = order[i];
    if (cleared_from_[r] < COLS) sink.clear_row_from(r, cleared_from_[r]);
    for_each_stretch(
        last_column(r), [&](int c) { return written_[r].test(static_cast<size_t>(c)); },
        [&](int from, int to) { send_cells(sink, r, from, to); });
  }
}

void ScreenGrid::send(CellSink& sink) {
  sink.begin_frame();
  // Hidden before anything is drawn, so that it is not seen jumping over the picture.
  if (!cursor_visible_ && (sent_visible_ || lost_)) sink.show_cursor(false);
  bool drawn = lost_ || screen_cleared_ || rows_touched_.any();
  if (lost_)
    send_all(sink);
  else
    send_written(sink);
  for (; bells_ > 0; --bells_) sink.bell();
  int col = std::min(col_, COLS - 1);
  if (drawn || row_ != sent_row_ || col != sent_col_) sink.move_cursor(row_, col);
  if (cursor_visible_ && (!sent_visible_ || lost_)) sink.show_cursor(true);
  sink.end_frame();
  sent_row_ = row_;
  sent_col_ = col;
  sent_visible_ = cursor_visible_;
  forget_writes();
  screen_cleared_ = false;
  lost_ = false;
}

}  // namespace talveros
