/*
 * Turns console key events into terminal byte sequences in two steps, event to DOS key code and
 * key code to bytes, and queues one string per key press. add runs both steps, so serve only
 * copies finished strings. A flag links successive calls of serve: it is set when an ESC goes out
 * and used up by the next call.
 */
#include "platform/console_keys.h"

#include <algorithm>

#include "platform/cp437.h"

namespace talveros {
namespace {

KeyCode extended_key(uint16_t virtual_key) {
  // The codes lie 100H apart: F3 (72H) is two past F1 and gives KEY_F1 + 200H.
  if (virtual_key >= vk::F1 && virtual_key <= vk::F10) return static_cast<KeyCode>(KEY_F1 + (virtual_key - vk::F1) * 0x100);
  switch (virtual_key) {
    case vk::PRIOR: return KEY_PGUP;
    case vk::NEXT: return KEY_PGDN;
    case vk::END: return KEY_END;
    case vk::HOME: return KEY_HOME;
    case vk::LEFT: return KEY_LEFT;
    case vk::UP: return KEY_UP;
    case vk::RIGHT: return KEY_RIGHT;
    case vk::DOWN: return KEY_DOWN;
    case vk::INSERT: return KEY_INSERT;
    case vk::DELETE_KEY: return KEY_DELETE;
    default: return 0;
  }
}

// The longest a held key is repeated from one event: enough for auto-repeat, no flood.
constexpr uint16_t MAX_REPEAT = 32;

}  // namespace

KeyCode dos_key_from_console(const ConsoleKeyEvent& event) {
  if (!event.key_down) return 0;
  // Keys that also produce a character (Enter, Backspace, ESC, Tab) are taken by their virtual-key
  // code first, so that Ctrl or a keyboard layout cannot change what they mean.
  switch (event.virtual_key) {
    case vk::RETURN: return KEY_ENTER;
    case vk::BACK: return KEY_BACKSPACE;
    case vk::ESCAPE: return KEY_ESC;
    case vk::TAB: return '\t';
    default: break;
  }
  char16_t c = event.unicode_char;
  // The virtual key counts only when no character came, so a number pad key that typed '7' stays a
  // digit.
  if (c == 0) return extended_key(event.virtual_key);
  if (c >= 0xD800 && c <= 0xDFFF) return 0;  // half of a character outside the BMP: not in CP437
  if (c < 0x80) return c;
  auto code = unicode_to_cp437(c);
  // A result below 80H is a picture, such as the arrows at 18H-1BH; passed on, it would be taken
  // for a control key like ESC (1BH).
  return code && *code >= 0x80 ? *code : 0;
}

void append_key_sequence(std::string& out, KeyCode key) {
  switch (key) {
    case KEY_F1: out += "\x1bOP"; return;
    case KEY_F2: out += "\x1bOQ"; return;
    case KEY_F3: out += "\x1bOR"; return;
    case KEY_F4: out += "\x1bOS"; return;
    case KEY_F5: out += "\x1b[15~"; return;
    case KEY_F6: out += "\x1b[17~"; return;
    case KEY_F7: out += "\x1b[18~"; return;
    case KEY_F8: out += "\x1b[19~"; return;
    case KEY_F9: out += "\x1b[20~"; return;
    case KEY_F10: out += "\x1b[21~"; return;
    case KEY_UP: out += "\x1b[A"; return;
    case KEY_DOWN: out += "\x1b[B"; return;
    case KEY_RIGHT: out += "\x1b[C"; return;
    case KEY_LEFT: out += "\x1b[D"; return;
    case KEY_HOME: out += "\x1b[H"; return;
    case KEY_END: out += "\x1b[F"; return;
    case KEY_INSERT: out += "\x1b[2~"; return;
    case KEY_DELETE: out += "\x1b[3~"; return;
    case KEY_PGUP: out += "\x1b[5~"; return;
    case KEY_PGDN: out += "\x1b[6~"; return;
    default: break;
  }
  // What remains are single characters: 'a' goes out as itself, 84H as the two UTF-8 bytes C3 A4.
  if (key == 0 || key > 0xFF) return;
  if (key < 0x80)
    out.push_back(static_cast<char>(key));
  else
    append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(key)));
}

void ConsoleKeyBuffer::add(const ConsoleKeyEvent& event) {
  KeyCode key = dos_key_from_console(event);
  if (key == 0) return;
  std::string sequence;
  append_key_sequence(sequence, key);
  uint16_t times = std::clamp<uint16_t>(event.repeat_count, 1, MAX_REPEAT);
  for (uint16_t i = 0; i < times; ++i) keys_.push_back(sequence);
}

bool ConsoleKeyBuffer::serve(char* buf, size_t cap, int timeout_ms, size_t* n) {
  bool after_escape = escape_ended_;
  escape_ended_ = false;
  *n = 0;
  // True with *n at 0 means "nothing came in time". Keys queued behind the ESC stay for the next
  // read, since the flag is already cleared.
  if (after_escape && timeout_ms >= 0) return true;
  // cap has to hold the longest sequence, five bytes, or the front key stays queued and the result
  // is false.
  while (!keys_.empty() && keys_.front().size() <= cap - *n) {
    const std::string& key = keys_.front();
    bool escape = key == "\x1b";
    if (escape && *n > 0) break;  // goes out alone, in the next read
    std::copy(key.begin(), key.end(), buf + *n);
    *n += key.size();
    // key refers into the deque, so it is popped only after its bytes and size have been used.
    keys_.pop_front();
    if (escape) {
      escape_ended_ = true;
      break;
    }
  }
  return *n > 0;
}

void ConsoleKeyBuffer::clear() {
  keys_.clear();
  escape_ended_ = false;
}

}  // namespace talveros
