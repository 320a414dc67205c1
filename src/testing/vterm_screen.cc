/*
 * Feeds terminal output into libvterm and answers questions about the screen it renders. Callers
 * count rows and columns from 1, libvterm from 0, so cell lookups subtract one and the cursor
 * getters add one. Cursor visibility and bells are not part of any cell: callbacks store them in
 * the object's own fields while input is processed.
 */
#include "testing/vterm_screen.h"

#include <vterm.h>

#include "platform/cp437.h"

namespace talveros::testing {

// user_[0] points at cursor_visible_, user_[1] at bells_.
struct VtermCallbacks {
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(static_cast<void**>(user)[0]) = val->boolean;
    return 1;
  }
  static int bell(void* user) {
    ++*static_cast<int*>(static_cast<void**>(user)[1]);
    return 1;
  }
};

VtermScreen::VtermScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  // libvterm keeps the pointer to this table rather than a copy, so the table must outlive the
  // constructor.
  static VTermScreenCallbacks callbacks = {};
  callbacks.settermprop = VtermCallbacks::settermprop;
  callbacks.bell = VtermCallbacks::bell;
  user_[0] = &cursor_visible_;
  user_[1] = &bells_;
  vterm_screen_set_callbacks(screen_, &callbacks, user_);
  // The reset comes last so that the callbacks already see the properties it sets.
  vterm_screen_reset(screen_, 1);
}

// Freeing the terminal also frees the screen layer obtained from it.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

char32_t VtermScreen::char_at(int row, int col) const {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell)) return 0;
  // A cell never written holds 0 and reads as a blank; a returned 0 means a position off the
  // screen.
  return cell.chars[0] ? cell.chars[0] : U' ';
}

std::string VtermScreen::text(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= cols_; ++c) append_utf8(out, char_at(row, c));
  return out;
}

std::string VtermScreen::row(int r) const {
  std::string out = text(r, 1, cols_);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string VtermScreen::all() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += row(r) + "\n";
  return out;
}

bool VtermScreen::contains(std::string_view needle) const {
  for (int r = 1; r <= rows_; ++r) {
    // Rows are searched singly, so text that wraps onto the next row is not found. They are
    // untrimmed, so trailing blanks in needle can match.
    if (text(r, 1, cols_).find(needle) != std::string::npos) return true;
  }
  return false;
}

bool VtermScreen::bold(int row, int col) const {
  VTermScreenCell cell;
  return vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell) && cell.attrs.bold;
}

bool VtermScreen::reverse(int row, int col) const {
  VTermScreenCell cell;
  return vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell) && cell.attrs.reverse;
}

int VtermScreen::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace talveros::testing
