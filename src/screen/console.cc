#include "screen/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"

namespace talveros {
namespace {

Console* g_console = nullptr;

// Plain lines from the top left corner: they wrap in a window of any width. The first says the
// size the window has and the one the program needs, so that a window one row short is plain.
std::string size_notice_text(TerminalSize size) {
  char text[256];
  std::snprintf(text, sizeof text,
                "Das Terminalfenster ist zu klein (%d x %d): TALVEROS braucht %d x %d Zeichen.\r\n"
                "Bitte das Fenster vergroessern.\r\n\r\nESC = Beenden",
                size.cols, size.rows, ScreenGrid::COLS, ScreenGrid::ROWS);
  return text;
}
// The main menu's quit question, below the notice where the message line cannot be seen.
constexpr char kQuitQuestion[] = "\r\n\r\nWollen Sie das Programm beenden (J/N) ? ";

}  // namespace

Console& console() { return *g_console; }
void set_console(Console* console) { g_console = console; }
void mark_console_busy() {
  if (g_console) g_console->mark_busy();
}

Console::Console(Terminal& terminal)
    : terminal_(terminal),
      vt_(terminal),
      cells_(terminal.cell_output() ? *terminal.cell_output() : vt_),
      decoder_(terminal.utf8()),
      last_update_ms_(terminal.clock_ms()) {}

void Console::draw_byte(uint8_t b) {
  switch (b) {
    case '\r': grid_.carriage_return(); break;
    case '\n': grid_.line_feed(); break;
    case '\b': grid_.backspace(); break;
    case '\a': grid_.ring_bell(); break;
    default:
      // Other control characters, ESC among them, would act on the terminal; they have no picture
      // here. Places, attributes and clears are the calls below, never bytes in the text.
      if (b >= 0x20 && b != 0x7F) grid_.put(cp437_to_unicode(b));
      break;
  }
}

void Console::put(std::string_view text) {
  for (char c : text) draw_byte(static_cast<uint8_t>(c));
}

void Console::printf(const char* format, ...) {
  char local[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(local, sizeof local, format, args);
  va_end(args);
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<size_t>(n) < sizeof local) {
    put(std::string_view(local, static_cast<size_t>(n)));
  } else {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    put(std::string_view(big.data(), static_cast<size_t>(n)));
  }
  va_end(copy);
}

void Console::put_glyph(uint8_t code) { grid_.put(cp437_to_unicode(code)); }

void Console::put_code_point(char32_t cp) {
  // Control characters have no picture of their own: their CP437 glyphs stand in.
  if (cp < 0x20 || cp == 0x7F) cp = cp437_to_unicode(static_cast<uint8_t>(cp));
  grid_.put(cp);
}

void Console::update_now() {
  if (showing_size_notice_) return;  // the picture does not fit; it comes back when it does
  last_update_ms_ = terminal_.clock_ms();
  if (!grid_.changed()) return;
  if (busy_) {
    // Whatever this shows, keys typed before it were typed without seeing it.
    set_aside_type_ahead();
    shown_while_busy_ = true;
  }
  grid_.send(cells_);
}

void Console::flush() {
  if (showing_size_notice_ || !grid_.changed()) return;
  if (terminal_.clock_ms() - last_update_ms_ >= UPDATE_INTERVAL_MS) update_now();
}

bool Console::too_small() const {
  TerminalSize s = terminal_.size();
  return s.rows < ScreenGrid::ROWS || s.cols < ScreenGrid::COLS;
}

void Console::write_notice_text(std::string_view text) {
  int cols = std::max(terminal_.size().cols, 1);
  std::u16string run;
  auto end_run = [&] {
    if (!run.empty()) cells_.write_run(notice_row_, notice_col_ - static_cast<int>(run.size()), run, 0);
    run.clear();
  };
  for (char c : text) {
    if (c == '\r') {
      end_run();
      notice_col_ = 0;
    } else if (c == '\n') {
      end_run();
      ++notice_row_;
    } else {
      if (notice_col_ >= cols) {  // wraps as a terminal does
        end_run();
        ++notice_row_;
        notice_col_ = 0;
      }
      run.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
      ++notice_col_;
    }
  }
  end_run();
  cells_.move_cursor(notice_row_, std::min(notice_col_, cols - 1));
}

void Console::show_size_notice() {
  if (!showing_size_notice_) {
    decoder_.clear();  // keys typed for a picture that is no longer to be seen
    blind_keys_ = 0;
  }
  cells_.begin_frame();
  cells_.clear_screen();
  notice_row_ = notice_col_ = 0;
  write_notice_text(size_notice_text(terminal_.size()));
  cells_.end_frame();
  showing_size_notice_ = true;
  asking_quit_ = false;
}

void Console::handle_resize() {
  if (too_small()) {
    // Written again on every change (and after the program was continued), as the window may
    // have lost it.
    show_size_notice();
    return;
  }
  // Large enough (again): paint the whole picture anew, whatever the window showed meanwhile.
  showing_size_notice_ = false;
  asking_quit_ = false;
  grid_.invalidate();
  update_now();
}

void Console::take_input() {
  int timeout = decoder_.incomplete() ? ESC_SEQUENCE_WAIT_MS : -1;
  TerminalInput input;
  bool came = terminal_.read_input(input, timeout);
  bool resized = terminal_.take_resize();
  if (resized) handle_resize();
  if (came) {
    decode(input);
  } else if (!resized && decoder_.incomplete()) {
    decoder_.timeout();
  }
}

void Console::decode(const TerminalInput& input) {
  decoder_.feed(input.bytes);
  for (KeyCode key : input.keys) decoder_.add_key(key);
}

void Console::serve_size_notice() {
  while (showing_size_notice_) {
    if (!decoder_.has_key()) {
      take_input();
      continue;
    }
    KeyCode key = take_decoded_key();
    if (asking_quit_) {
      if ((key == 'J' || key == 'j') && quit_action_) quit_action_();
      show_size_notice();  // any other answer: back to the notice
    } else if (key == KEY_ESC) {
      cells_.begin_frame();
      write_notice_text(kQuitQuestion);
      cells_.end_frame();
      asking_quit_ = true;
    }
  }
}

void Console::wait_for_usable_size() {
  if (!too_small()) return;
  show_size_notice();
  serve_size_notice();
}

void Console::end_busy() {
  // What was typed while the program was busy goes first; then the terminal shows the picture
  // the next key answers.
  if (busy_) {
    // Output still to be shown is the operation's result, and when it showed nothing the screen
    // is the one from before it: either way what was typed until now was typed blind. Keys typed
    // after its last output reached the screen were typed by someone who saw it.
    if (grid_.changed() || !shown_while_busy_) set_aside_type_ahead();
    busy_ = false;
    while (blind_keys_ > 0 && decoder_.has_key()) take_decoded_key();
    blind_keys_ = 0;
  }
  update_now();
}

KeyCode Console::read_key() {
  end_busy();
  for (;;) {
    if (showing_size_notice_)
      serve_size_notice();
    else if (decoder_.has_key())
      return take_decoded_key();
    else
      take_input();
  }
}

KeyCode Console::take_decoded_key() {
  if (blind_keys_ > 0) --blind_keys_;
  return decoder_.take_key();
}

bool Console::key_pending() {
  // The abort checks of a long operation come often: the picture that waits for its update
  // goes out from here when the operation itself paints nothing more.
  flush();
  return decoder_.has_key() || terminal_.input_pending();
}

void Console::take_waiting_input(bool until_first_key) {
  TerminalInput input;
  while (!(until_first_key && decoder_.has_key()) && terminal_.input_pending()) {
    if (!terminal_.read_input(input, -1)) break;  // input is there: returns at once
    decode(input);
    while (decoder_.incomplete()) {
      if (terminal_.read_input(input, ESC_SEQUENCE_WAIT_MS))
        decode(input);
      else
        decoder_.timeout();
    }
  }
}

void Console::set_aside_type_ahead() {
  take_waiting_input(false);
  blind_keys_ = decoder_.keys_waiting();
}

KeyCode Console::take_pending_key() {
  take_waiting_input(true);
  return decoder_.has_key() ? take_decoded_key() : 0;
}

}  // namespace talveros
