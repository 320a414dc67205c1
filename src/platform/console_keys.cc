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

void ConsoleKeyBuffer::add(const ConsoleKeyEvent& event) {
  KeyCode key = dos_key_from_console(event);
  if (key == 0) return;
  uint16_t times = std::clamp<uint16_t>(event.repeat_count, 1, MAX_REPEAT);
  keys_.insert(keys_.end(), times, key);
}

bool ConsoleKeyBuffer::hand_over(std::vector<KeyCode>& keys) {
  if (keys_.empty()) return false;
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
  return true;
}

}  // namespace talveros
