/*
 * Draws cell operations through the Windows console functions. Rows and columns arrive relative to
 * the visible window and are shifted by its origin in the active screen buffer, which
 * locate_window() measures. It has to run before the first drawing and again when the window
 * changes; switching screens does so itself. The alternate screen is a second buffer, created on
 * first use and kept until destruction.
 */
#include "platform/console_cells_win32.h"

namespace talveros {

// The header writes the colour bits as plain numbers; these checks tie them to the Windows
// constants at compile time.
static_assert(console_attribute_word(0) == (FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE));
static_assert(console_attribute_word(CELL_REVERSE) == (BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE));

Win32CellSink::Win32CellSink(HANDLE original) : original_(original), active_(original) {}

Win32CellSink::~Win32CellSink() {
  if (alternate_ == INVALID_HANDLE_VALUE) return;
  // The original buffer is shown again before the alternate one is closed. The original handle
  // belongs to the caller and stays open.
  if (active_ == alternate_) SetConsoleActiveScreenBuffer(original_);
  CloseHandle(alternate_);
}

TerminalSize Win32CellSink::locate_window() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // If the query fails, the last known values stay in use. The window's edges are inclusive: top
  // 100 and bottom 124 are 25 rows, and row 4 is then buffer row 104.
  if (GetConsoleScreenBufferInfo(active_, &info)) {
    origin_ = {info.srWindow.Left, info.srWindow.Top};
    buffer_ = info.dwSize;
    window_ = {info.srWindow.Bottom - info.srWindow.Top + 1, info.srWindow.Right - info.srWindow.Left + 1};
  }
  return window_;
}

COORD Win32CellSink::at(int row, int col) const {
  return {static_cast<SHORT>(origin_.X + col), static_cast<SHORT>(origin_.Y + row)};
}

void Win32CellSink::write_run(int row, int col, std::u16string_view text, uint8_t attr) {
  DWORD done = 0;
  auto length = static_cast<DWORD>(text.size());
  // Characters and attributes are stored by separate calls, and neither moves the cursor. The cast
  // holds because wchar_t has 16 bits on Windows.
  WriteConsoleOutputCharacterW(active_, reinterpret_cast<const wchar_t*>(text.data()), length, at(row, col), &done);
  FillConsoleOutputAttribute(active_, console_attribute_word(attr), length, at(row, col), &done);
}

void Win32CellSink::clear_screen() {
  // The window's rows across the whole buffer width: one fill for the characters, one for the
  // attributes.
  DWORD done = 0;
  auto cells = static_cast<DWORD>(buffer_.X) * static_cast<DWORD>(window_.rows);
  COORD top{0, origin_.Y};
  FillConsoleOutputCharacterW(active_, L' ', cells, top, &done);
  FillConsoleOutputAttribute(active_, console_attribute_word(0), cells, top, &done);
}

void Win32CellSink::clear_row_from(int row, int col) {
  // Counts to the edge of the buffer, which may be wider than the window.
  int left = buffer_.X - (origin_.X + col);
  if (left <= 0) return;
  DWORD done = 0;
  FillConsoleOutputCharacterW(active_, L' ', static_cast<DWORD>(left), at(row, col), &done);
  FillConsoleOutputAttribute(active_, console_attribute_word(0), static_cast<DWORD>(left), at(row, col), &done);
}

void Win32CellSink::move_cursor(int row, int col) { SetConsoleCursorPosition(active_, at(row, col)); }

void Win32CellSink::show_cursor(bool visible) {
  CONSOLE_CURSOR_INFO info;
  // The current state is read first so that the cursor keeps its size.
  if (!GetConsoleCursorInfo(active_, &info)) return;
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(active_, &info);
}

void Win32CellSink::use_alternate_screen(bool on) {
  if (!on) {
    if (active_ != original_) SetConsoleActiveScreenBuffer(original_);
    active_ = original_;
    locate_window();
    return;
  }
  if (alternate_ == INVALID_HANDLE_VALUE) {
    alternate_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (alternate_ == INVALID_HANDLE_VALUE) return;  // drawn on the original buffer then
    // As large as the window, like a terminal's alternate screen: nothing to scroll.
    TerminalSize window = locate_window();
    if (window.rows > 0 && window.cols > 0)
      SetConsoleScreenBufferSize(alternate_, {static_cast<SHORT>(window.cols), static_cast<SHORT>(window.rows)});
  }
  // When the switch fails, active_ is unchanged and drawing goes on in the buffer that is still
  // shown.
  if (SetConsoleActiveScreenBuffer(alternate_)) active_ = alternate_;
  locate_window();
}

// The console's bell is the system's default sound on Windows 10; MessageBeep plays it without
// a character going through the screen buffer.
void Win32CellSink::bell() { MessageBeep(MB_OK); }

}  // namespace talveros
