// The cell operations drawn with the Windows console's own cell functions: characters and
// attributes written into the screen buffer at their place, clears by filling, the cursor set
// directly, and the alternate screen as a screen buffer of its own made active. Nothing depends
// on the console reading escape sequences (consoles that accept the VT mode without doing it
// show them as text).
#pragma once

#include <windows.h>

#include "platform/console_cells.h"
#include "platform/terminal.h"

namespace talveros {

class Win32CellSink final : public CellSink {
 public:
  // The screen buffer the program was started in; it is made active again by restore.
  explicit Win32CellSink(HANDLE original);
  ~Win32CellSink() override;
  Win32CellSink(const Win32CellSink&) = delete;
  Win32CellSink& operator=(const Win32CellSink&) = delete;

  // The screen buffer drawn on now: the alternate one while it is in use.
  HANDLE active() const { return active_; }
  // Notes where the window lies in the active buffer (cells are placed relative to it) and
  // returns its size; called before each batch of output.
  TerminalSize locate_window();
  // The program's own screen buffer made active (on), or the original one again (off).
  void use_alternate_screen(bool on);

  void begin_frame() override { locate_window(); }
  void write_run(int row, int col, std::u16string_view text, uint8_t attr) override;
  void clear_screen() override;
  void clear_row_from(int row, int col) override;
  void move_cursor(int row, int col) override;
  void show_cursor(bool visible) override;
  void bell() override;

 private:
  COORD at(int row, int col) const;

  HANDLE original_;
  HANDLE alternate_ = INVALID_HANDLE_VALUE;
  HANDLE active_;
  COORD origin_{0, 0};  // the window's top left cell in the buffer
  COORD buffer_{80, 25};
  TerminalSize window_{};
};

}  // namespace talveros
