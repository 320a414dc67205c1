#include "platform/key_decoder.h"

#include <cstdlib>

#include "platform/cp437.h"

namespace talveros {
namespace {

// Final byte of ESC O x or ESC [ x (with or without modifier parameters).
KeyCode letter_key(char c) {
  switch (c) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    case 'P': return KEY_F1;
    case 'Q': return KEY_F2;
    case 'R': return KEY_F3;
    case 'S': return KEY_F4;
    default: return 0;
  }
}

// ESC [ n ~ as sent by xterm, VTE, rxvt and the Linux console.
KeyCode tilde_key(int n) {
  switch (n) {
    case 1: case 7: return KEY_HOME;
    case 2: return KEY_INSERT;
    case 3: return KEY_DELETE;
    case 4: case 8: return KEY_END;
    case 5: return KEY_PGUP;
    case 6: return KEY_PGDN;
    case 11: return KEY_F1;
    case 12: return KEY_F2;
    case 13: return KEY_F3;
    case 14: return KEY_F4;
    case 15: return KEY_F5;
    case 17: return KEY_F6;
    case 18: return KEY_F7;
    case 19: return KEY_F8;
    case 20: return KEY_F9;
    case 21: return KEY_F10;
    default: return 0;
  }
}

// The Linux console sends F1-F5 as ESC [ [ A .. ESC [ [ E.
KeyCode linux_console_fkey(char c) {
  if (c >= 'A' && c <= 'E') return static_cast<KeyCode>(KEY_F1 + (c - 'A') * 0x100);
  return 0;
}

}  // namespace

void KeyDecoder::clear() {
  pending_.clear();
  keys_.clear();
}

KeyCode KeyDecoder::take_key() {
  KeyCode k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) feed_byte(static_cast<unsigned char>(c));
}

void KeyDecoder::timeout() {
  if (pending_.empty()) return;
  if (pending_[0] == '\x1b') {
    // ESC alone, or ESC followed by the start of a sequence that never completed: the user pressed
    // ESC; whatever followed is dropped.
    keys_.push_back(KEY_ESC);
  }
  pending_.clear();
}

void KeyDecoder::feed_byte(unsigned char b) {
  if (!pending_.empty() && pending_[0] == '\x1b') {
    pending_.push_back(static_cast<char>(b));
    finish_escape();
    return;
  }
  if (!pending_.empty()) {  // inside a UTF-8 sequence
    if ((b & 0xC0) == 0x80) {
      pending_.push_back(static_cast<char>(b));
      finish_utf8();
      return;
    }
    pending_.clear();  // broken sequence: dropped, this byte starts afresh
  }
  if (b == 0x1b) {
    pending_.push_back('\x1b');
    return;
  }
  if (b == 0x7f || b == 0x08) {
    keys_.push_back(KEY_BACKSPACE);
  } else if (b == '\n') {
    keys_.push_back(KEY_ENTER);
  } else if (b == 0) {
    // NUL (Ctrl-Space) has no key code of its own.
  } else if (b < 0x80) {
    keys_.push_back(b);
  } else if (utf8_) {
    if (b >= 0xC2 && b <= 0xF4) pending_.push_back(static_cast<char>(b));
    // stray continuation bytes and invalid leads are dropped
  } else if (auto code = unicode_to_cp437(b)) {  // Latin-1 terminal
    keys_.push_back(*code);
  }
}

void KeyDecoder::finish_utf8() {
  auto lead = static_cast<unsigned char>(pending_[0]);
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (pending_.size() < need) return;
  char32_t cp = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < need; ++i) cp = (cp << 6) | (static_cast<unsigned char>(pending_[i]) & 0x3F);
  pending_.clear();
  if (auto code = unicode_to_cp437(cp); code && *code >= 0x80) keys_.push_back(*code);
}

void KeyDecoder::finish_escape() {
  const std::string& s = pending_;
  char second = s[1];
  if (s.size() == 2) {
    if (second == '[' || second == 'O') return;  // a sequence begins
    // ESC followed by an ordinary key (Alt+key, or ESC typed twice): ESC, then that key.
    pending_.clear();
    keys_.push_back(KEY_ESC);
    feed_byte(static_cast<unsigned char>(second));
    return;
  }
  auto last = static_cast<unsigned char>(s.back());
  if (second == 'O') {
    // SS3: ESC O x, possibly with a modifier digit before x (ESC O 5 P on some terminals).
    if (last >= '0' && last <= '9' && s.size() < 6) return;
    KeyCode k = letter_key(static_cast<char>(last));
    pending_.clear();
    if (k) keys_.push_back(k);
    return;
  }
  // CSI: ESC [ parameters final. ESC [ [ x is the Linux console's F1-F5.
  if (s.size() == 3 && last == '[') return;
  if (s.size() == 4 && s[2] == '[') {
    KeyCode k = linux_console_fkey(static_cast<char>(last));
    pending_.clear();
    if (k) keys_.push_back(k);
    return;
  }
  if (last >= 0x20 && last <= 0x3F) {  // parameter or intermediate byte
    if (s.size() > 16) pending_.clear();  // runaway sequence: dropped
    return;
  }
  std::string params = s.substr(2, s.size() - 3);
  pending_.clear();
  KeyCode k = 0;
  if (last == '~') {
    k = tilde_key(std::atoi(params.c_str()));  // the modifier after ';' is ignored
  } else {
    k = letter_key(static_cast<char>(last));
  }
  if (k) keys_.push_back(k);
}

}  // namespace talveros
