// A terminal emulator (libvterm) that renders the program's output, so tests can read the screen
// as a user sees it: characters, bold and reverse, the cursor and the bell.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace talveros::testing {

class VtermScreen {
 public:
  explicit VtermScreen(int rows = 25, int cols = 80);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);

  // Rows and columns are 1-based, as on the program's screen. Text comes back as UTF-8.
  std::string text(int row, int col, int len) const;
  std::string row(int row) const;  // the whole row, trailing blanks removed
  std::string all() const;         // every row, joined by newlines (for failure messages)
  char32_t char_at(int row, int col) const;
  bool bold(int row, int col) const;
  bool reverse(int row, int col) const;
  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  // True when the text appears anywhere on the screen.
  bool contains(std::string_view text) const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  bool cursor_visible_ = true;
  int bells_ = 0;
  void* user_[2] = {};
};

}  // namespace talveros::testing
