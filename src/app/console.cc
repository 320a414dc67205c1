#include "app/console.h"

#include <cstdio>

#include "platform/cp437.h"

namespace talveros {
namespace {

Console* g_console = nullptr;

constexpr char kSizeNotice[] =
    "\x1b[0m\x1b[2J\x1b[1;1HDas Terminalfenster ist zu klein: TALVEROS braucht 80 x 25 Zeichen.\r\n"
    "Bitte das Fenster vergroessern.";

}  // namespace

Console& console() { return *g_console; }
void set_console(Console* console) { g_console = console; }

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

void Console::handle_resize() {
  if (too_small()) {
    if (!showing_size_notice_) {
      flush();
      terminal_.write(kSizeNotice);
      showing_size_notice_ = true;
    }
    return;
  }
  // Large enough (again): paint the whole picture anew, whatever the window showed meanwhile.
  showing_size_notice_ = false;
  out_.clear();
  std::string picture = shadow_.repaint(terminal_.utf8());
  terminal_.write(picture);
  bytes_written_ += picture.size();
}

void Console::wait_for_usable_size() {
  if (!too_small()) return;
  handle_resize();
  char buf[64];
  while (too_small()) {
    terminal_.read(buf, sizeof buf, -1);  // wakes on the resize signal; keys are ignored meanwhile
    terminal_.take_resize();
  }
  showing_size_notice_ = false;
  terminal_.write("\x1b[2J");
}

KeyCode Console::read_key() {
  flush();
  decoder_.clear();
  terminal_.discard_input();
  char buf[256];
  for (;;) {
    if (decoder_.has_key() && !showing_size_notice_) return decoder_.take_key();
    int timeout = decoder_.incomplete() ? ESC_SEQUENCE_WAIT_MS : -1;
    size_t n = terminal_.read(buf, sizeof buf, timeout);
    if (terminal_.take_resize()) {
      handle_resize();
      if (showing_size_notice_) decoder_.clear();
    }
    if (n > 0) {
      decoder_.feed(std::string_view(buf, n));
    } else if (decoder_.incomplete()) {
      decoder_.timeout();
    }
    if (showing_size_notice_) decoder_.clear();  // keys are not taken while nothing can be seen
  }
}

bool Console::key_pending() { return decoder_.has_key() || terminal_.input_pending(); }

KeyCode Console::take_pending_key() {
  char buf[256];
  while (!decoder_.has_key() && terminal_.input_pending()) {
    size_t n = terminal_.read(buf, sizeof buf, -1);  // input is there: returns at once
    if (n == 0) break;
    decoder_.feed(std::string_view(buf, n));
    while (decoder_.incomplete()) {
      n = terminal_.read(buf, sizeof buf, ESC_SEQUENCE_WAIT_MS);
      if (n > 0)
        decoder_.feed(std::string_view(buf, n));
      else
        decoder_.timeout();
    }
  }
  return decoder_.has_key() ? decoder_.take_key() : 0;
}

}  // namespace talveros
