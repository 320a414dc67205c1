// The terminal as the program sees it: where the screen is drawn (as cell operations, or as the
// escape sequences a byte terminal reads) and a source of keys. The keys come either as the bytes a
// tty sends, which the console's key decoder reads (ByteTerminal: the POSIX terminal, the tests'
// scripted fakes), or as whole keys from a system that reports key events (the Windows console),
// which the console queues as they are.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/key_codes.h"
#include "io/wake_source.h"
#include "platform/console_cells.h"

namespace talveros {

// What one read of the terminal brought.
struct TerminalInput {
  std::string bytes;          // as a tty sent them, for the key decoder
  std::vector<KeyCode> keys;  // reported whole by the system
  bool empty() const { return bytes.empty() && keys.empty(); }
};

struct TerminalSize {
  int rows = 25;
  int cols = 80;
};

class Terminal {
 public:
  Terminal() = default;
  virtual ~Terminal() = default;
  // A terminal object stands for one screen and keyboard (and the modes it set on them): a copy
  // would be a second owner of them.
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Writes already encoded bytes (UTF-8 or ASCII, escape sequences) to the screen.
  virtual void write(std::string_view bytes) = 0;

  // A terminal with cell functions of its own (the Windows console) draws the screen through
  // them; nullptr: the screen reaches write() as escape sequences (vt_cells).
  virtual CellSink* cell_output() { return nullptr; }

  // Milliseconds of a steady clock: what spaces the screen updates of a long operation. Tests
  // give a clock of their own.
  virtual int64_t clock_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  // Waits at most timeout_ms (negative: without limit) for input and puts what is there into
  // input (emptied first). False when nothing came: the time ran out, or the size changed (see
  // below).
  virtual bool read_input(TerminalInput& input, int timeout_ms) = 0;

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

// A terminal whose keys arrive as bytes, read by read(); the key decoder waits a little for the
// rest of a sequence that is split over reads.
class ByteTerminal : public Terminal {
 public:
  // Waits like read_input and reads what is there. Returns the number of bytes read; 0 means the
  // time ran out (or the size changed).
  virtual size_t read(char* buf, size_t cap, int timeout_ms) = 0;

  bool read_input(TerminalInput& input, int timeout_ms) final;
};

}  // namespace talveros
