// The console as every menu uses it: the picture drawn into a grid of cells (CP437 texts and frame
// characters, placed, with their attributes, clears and the cursor by calls), the terminal brought
// up to date from it, and key reading that turns the terminal's byte sequences
// into DOS key codes (or queues the keys a console reports whole).
//
// The terminal gets what changed at a key wait, at once, and during a long operation at most
// every UPDATE_INTERVAL_MS: a progress address painted a thousand times a second reaches it as
// the few values a user can read, not as every one of them.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "io/compiler.h"
#include "io/key_codes.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "platform/vt_cells.h"
#include "screen/screen_grid.h"

namespace talveros {

// The shortest time between two updates of the terminal during a long operation.
inline constexpr int64_t UPDATE_INTERVAL_MS = 40;

class Console {
 public:
  explicit Console(Terminal& terminal);

  // CP437 text, drawn at the cursor with the attributes in effect. CR, LF and BS move the cursor,
  // BEL rings the bell; other control characters (ESC too) are not drawn: the text is never
  // read as escape sequences.
  void put(std::string_view cp437);
  void put_char(uint8_t c) { put(std::string_view(reinterpret_cast<const char*>(&c), 1)); }
  void printf(const char* format, ...) TALVEROS_PRINTF_FORMAT(2, 3);
  // A glyph that cannot travel as a byte: the arrows 18H-1BH and the house sign 7FH (any code
  // works). Drawn with the attributes in effect; the cursor moves one column right.
  void put_glyph(uint8_t code);
  // A character outside CP437 (a file name on a UTF-8 system), drawn as it is where the terminal
  // speaks UTF-8 and as its CP437 look-alike or '?' elsewhere.
  void put_code_point(char32_t cp);

  // Where the next text goes and how it looks: row and column count from 1, as goto_xy.
  void move_to(int col, int row) { grid_.move_to(row - 1, col - 1); }
  void set_attributes(uint8_t attr) { grid_.set_attributes(attr); }
  void clear_screen() { grid_.clear(); }
  void clear_to_end_of_row() { grid_.clear_to_end_of_row(); }
  void show_cursor(bool visible) { grid_.set_cursor_visible(visible); }
  void bell() { grid_.ring_bell(); }

  // The picture is complete for now: the terminal gets it if the last update is older than
  // UPDATE_INTERVAL_MS (else a later flush, key check or wait sends it).
  void flush();
  // The terminal gets the picture now: the program is about to wait.
  void update_now();

  // The next key, waited for without using CPU. Keys that arrive together (a paste, typing over a
  // slow link) are handed out one by one, and a key sequence split over several reads is still
  // one key; only keys typed during a long operation (mark_busy) are thrown away.
  KeyCode read_key();
  // A long operation begins (a file read or write, a transfer, a printout, an exchange with the
  // FENK): what is typed from now until its result is on the screen was typed blind, and the next
  // key wait throws it away. Each output of the operation first takes in what has been typed so
  // far (as typed blind) and only then shows itself, so a key pressed once the result can be
  // seen counts, however soon after it comes. The operation's own abort checks (key_pending,
  // take_pending_key) still see the keys typed meanwhile.
  void mark_busy() {
    if (!busy_) shown_while_busy_ = false;
    busy_ = true;
  }
  // The long operation is over (a menu's action or display has run): what was typed while it ran
  // is thrown away, then output still pending is shown. Keys typed from then on count, however
  // much is painted before the next key wait. read_key does this first when nothing did before.
  void end_busy();
  // True when a key is waiting; nothing is consumed (the abort checks of long operations).
  bool key_pending();
  // The key that is waiting, taken without waiting for another; 0 when none is. Serves the waits
  // that must tell ESC from other keys while they watch the serial line.
  KeyCode take_pending_key();

  // Waits until the window is at least 80 x 25; shows a notice while it is smaller.
  void wait_for_usable_size();
  // What ESC and J on the notice of a too small window do: end the program the way a quit from
  // the main menu does. Expected not to return; if it does, the notice stays.
  void set_quit_action(std::function<void()> quit) { quit_action_ = std::move(quit); }

  // Attributes in effect for the next character: bit 0 bold, bit 1 reverse.
  uint8_t attributes() const { return grid_.attributes(); }
  // Where the cursor stands, counted from 1 as goto_xy takes it.
  int cursor_row() const { return grid_.cursor_row() + 1; }
  int cursor_col() const { return grid_.cursor_col() + 1; }
  const ScreenGrid& grid() const { return grid_; }

  Terminal& terminal() { return terminal_; }
  // Bytes and writes handed to a byte terminal so far (measured by the benchmark).
  uint64_t bytes_written() const { return vt_.bytes_written(); }
  uint64_t writes() const { return vt_.writes(); }

 private:
  void draw_byte(uint8_t b);
  void handle_resize();
  bool too_small() const;
  // One wait for input (without limit, or the short one after a lone ESC); what comes is fed to
  // the decoder, a size change is dealt with.
  void take_input();
  // Runs the notice of a too small window until the window is large enough again: ESC asks
  // whether to quit, J then quits, any other key goes back to the notice.
  void serve_size_notice();
  void show_size_notice();
  // Moves the input waiting at the terminal into the decoder without waiting for more (a begun
  // sequence gets the short wait for its rest): all of it, or until the decoder has a key.
  void take_waiting_input(bool until_first_key);
  // What has been typed so far was typed blind: taken in and counted as such.
  void set_aside_type_ahead();
  KeyCode take_decoded_key();
  // Plain lines drawn from the notice's cursor, wrapped at the window's width.
  void write_notice_text(std::string_view text);
  // What a read brought goes to the decoder: bytes to be decoded, keys as they are.
  void decode(const TerminalInput& input);

  Terminal& terminal_;
  VtCells vt_;
  CellSink& cells_;  // the terminal's own cell output, or vt_
  KeyDecoder decoder_;
  ScreenGrid grid_;
  int64_t last_update_ms_;
  bool showing_size_notice_ = false;
  int notice_row_ = 0, notice_col_ = 0;
  bool asking_quit_ = false;  // the quit question is on the notice
  bool busy_ = false;
  bool shown_while_busy_ = false;  // output reached the screen since mark_busy
  // The first this many keys in the decoder were typed blind during the long operation.
  size_t blind_keys_ = 0;
  std::function<void()> quit_action_;
};

// The console the program paints on; set once by start-up (or by a test).
Console& console();
void set_console(Console* console);
// mark_busy on the console, for the serial link, which also runs without one in its own tests.
void mark_console_busy();

// Time a lone ESC is given to turn into the start of a key sequence.
inline constexpr int ESC_SEQUENCE_WAIT_MS = 50;

}  // namespace talveros
