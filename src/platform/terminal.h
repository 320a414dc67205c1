// The terminal as the program sees it: a byte sink for screen output and a byte source for keys.
// The real ones are a POSIX tty in raw mode (terminal_posix) and the Windows console, which draws
// the output into its cells and hands keys over as the bytes a terminal sends (terminal_win32);
// tests put a scripted fake in its place.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/wake_source.h"

namespace talveros {

struct TerminalSize {
  int rows = 25;
  int cols = 80;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Writes screen output: text (UTF-8 or ASCII) with the VT sequences that place and mark it.
  virtual void write(std::string_view bytes) = 0;

  // Waits at most timeout_ms (negative: without limit) for input and reads what is there.
  // Returns the number of bytes read; 0 means the time ran out (or the size changed, see below).
  virtual size_t read(char* buf, size_t cap, int timeout_ms) = 0;

  // True when input is waiting; nothing is consumed.
  virtual bool input_pending() = 0;

  // Throws away input that is already waiting (type-ahead).
  virtual void discard_input() = 0;

  // What a wait of the serial link can also wake on when key input arrives; nullptr when the
  // terminal offers nothing to wait on (the link then looks at input_pending between slices).
  virtual WakeSource* input_wake() { return nullptr; }

  virtual TerminalSize size() const { return {}; }

  // True once since the last call when the window size changed.
  virtual bool take_resize() { return false; }

  // Whether the terminal shows UTF-8; otherwise output falls back to plain ASCII for CP437 glyphs.
  virtual bool utf8() const { return true; }
};

}  // namespace talveros
