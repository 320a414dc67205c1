#include "app/console.h"

#include <cstdio>

#include "platform/cp437.h"

namespace talveros {
namespace {

Console* g_console = nullptr;

// Plain lines from the top left corner: they wrap in a window of any width.
constexpr char kSizeNotice[] =
    "\x1b[0m\x1b[2J\x1b[1;1HDas Terminalfenster ist zu klein: TALVEROS braucht 80 x 25 Zeichen.\r\n"
    "Bitte das Fenster vergroessern.\r\n\r\nESC = Beenden";
// The main menu's quit question, below the notice where the message line cannot be seen.
constexpr char kQuitQuestion[] = "\r\n\r\nWollen Sie das Programm beenden (J/N) ? ";

}  // namespace

Console& console() { return *g_console; }
void set_console(Console* console) { g_console = console; }
void mark_console_busy() {
  if (g_console) g_console->mark_busy();
}

Console::Console(Terminal& terminal) : terminal_(terminal), decoder_(terminal.utf8()) {
  out_.reserve(8192);
}

void Console::put(std::string_view text) {
  shadow_.feed(text);
  bool utf8 = terminal_.utf8();
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      out_.push_back(text[i]);
      // The program clears the screen the ANSI console way, where ESC [2J also homes the cursor;
      // VT100-style terminals leave the cursor where it was, so home it explicitly.
      if (b == 'J' && i >= 3 && text.substr(i - 3, 4) == "\x1b[2J") out_ += "\x1b[H";
    } else {
      append_glyph(out_, b, utf8);
    }
  }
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

void Console::put_glyph(uint8_t code) {
  shadow_.glyph(code);
  append_glyph(out_, code, terminal_.utf8());
}

void Console::flush() {
  if (out_.empty()) return;
  if (busy_) {
    // Whatever this shows, keys typed before it were typed without seeing it.
    set_aside_type_ahead();
    shown_while_busy_ = true;
  }
  if (!showing_size_notice_) {
    terminal_.write(out_);
    bytes_written_ += out_.size();
  }
  out_.clear();
}

bool Console::too_small() const {
  TerminalSize s = terminal_.size();
  return s.rows < ScreenShadow::ROWS || s.cols < ScreenShadow::COLS;
}

void Console::show_size_notice() {
  if (!showing_size_notice_) {
    flush();
    decoder_.clear();  // keys typed for a picture that is no longer to be seen
    blind_keys_ = 0;
  }
  terminal_.write(kSizeNotice);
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
  out_.clear();
  std::string picture = shadow_.repaint(terminal_.utf8());
  terminal_.write(picture);
  bytes_written_ += picture.size();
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
      terminal_.write(kQuitQuestion);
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
  if (busy_) {
    // Output still to be shown is the operation's result, and when it showed nothing the screen
    // is the one from before it: either way what was typed until now was typed blind. Keys typed
    // after its last output reached the screen were typed by someone who saw it.
    if (!out_.empty() || !shown_while_busy_) set_aside_type_ahead();
    busy_ = false;
    while (blind_keys_ > 0 && decoder_.has_key()) take_decoded_key();
    blind_keys_ = 0;
  }
  flush();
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

bool Console::key_pending() { return decoder_.has_key() || terminal_.input_pending(); }

KeyCode Console::take_pending_key() {
  take_waiting_input(true);
  return decoder_.has_key() ? take_decoded_key() : 0;
}

}  // namespace talveros
