// The console as every menu uses it: one buffered output stream in CP437 (escape sequences, texts,
// frame characters), translated for the terminal when it is flushed, and key reading that turns
// the terminal's byte sequences into DOS key codes.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/screen_shadow.h"
#include "platform/compiler.h"
#include "platform/key_codes.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"

namespace talveros {

class Console {
 public:
  explicit Console(Terminal& terminal);

  // CP437 text and escape sequences, appended to the output stream.
  void put(std::string_view cp437);
  void put_char(uint8_t c) { put(std::string_view(reinterpret_cast<const char*>(&c), 1)); }
  void printf(const char* format, ...) TALVEROS_PRINTF_FORMAT(2, 3);
  // A glyph that cannot travel as a byte: the arrows 18H-1BH and the house sign 7FH (any code
  // works). Drawn with the attributes in effect; the cursor moves one column right.
  void put_glyph(uint8_t code);
  void flush();

  // Throws away keys typed while the program was busy, then waits (without using CPU) for the
  // next key press.
  KeyCode read_key();
  // True when a key is waiting; nothing is consumed (the abort checks of long operations).
  bool key_pending();
  // The key that is waiting, taken without waiting for another; 0 when none is. Serves the waits
  // that must tell ESC from other keys while they watch the serial line.
  KeyCode take_pending_key();

  // Waits until the window is at least 80 x 25; shows a notice while it is smaller.
  void wait_for_usable_size();

  // Attributes in effect for the next character: bit 0 bold, bit 1 reverse.
  uint8_t attributes() const { return shadow_.attributes(); }

  Terminal& terminal() { return terminal_; }
  // Bytes handed to the terminal so far (measured by the benchmark).
  uint64_t bytes_written() const { return bytes_written_; }

 private:
  void handle_resize();
  bool too_small() const;

  Terminal& terminal_;
  KeyDecoder decoder_;
  ScreenShadow shadow_;
  std::string out_;
  uint64_t bytes_written_ = 0;
  bool showing_size_notice_ = false;
};

// The console the program paints on; set once by start-up (or by a test).
Console& console();
void set_console(Console* console);

// Time a lone ESC is given to turn into the start of a key sequence.
inline constexpr int ESC_SEQUENCE_WAIT_MS = 50;

}  // namespace talveros
