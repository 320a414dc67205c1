// Key events of the Windows console (ReadConsoleInputW) as DOS key codes, which the Windows
// terminal hands to the console's key queue as they are: the console reports whole keys, so no
// byte sequence has to be made of them and decoded again, and an ESC is an ESC at once.
// The event is described by the few fields the translation needs; the code has no Windows
// dependency and its table of cases runs on every system.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "io/key_codes.h"

namespace talveros {

// Virtual-key codes of the keys that have a DOS key code (the values of the Windows VK_ names).
namespace vk {
inline constexpr uint16_t BACK = 0x08, TAB = 0x09, RETURN = 0x0D, ESCAPE = 0x1B;
inline constexpr uint16_t PRIOR = 0x21, NEXT = 0x22, END = 0x23, HOME = 0x24;
inline constexpr uint16_t LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28;
inline constexpr uint16_t INSERT = 0x2D, DELETE_KEY = 0x2E;
inline constexpr uint16_t F1 = 0x70, F10 = 0x79;
}  // namespace vk

struct ConsoleKeyEvent {
  bool key_down = true;
  uint16_t virtual_key = 0;
  char16_t unicode_char = 0;  // the character the key produced (one UTF-16 unit), 0 for none
  uint16_t repeat_count = 1;
};

// The DOS key code of a key press: the character typed (in CP437), or the extended code of a
// function, cursor or editing key. 0 for a release and for keys without one (Shift alone, F11, a
// character CP437 does not have). Shift, Ctrl and Alt do not change an extended key, as on POSIX
// terminals; a character made with AltGr is that character.
KeyCode dos_key_from_console(const ConsoleKeyEvent& event);

// The keys read from the console, waiting for the next read of the terminal.
class ConsoleKeyBuffer {
 public:
  // Adds the key of a key event, as often as its repeat count says (a held key, at most 32).
  void add(const ConsoleKeyEvent& event);
  bool empty() const { return keys_.empty(); }
  // Moves the waiting keys to the end of keys, in the order they were pressed; false when none
  // was waiting.
  bool hand_over(std::vector<KeyCode>& keys);
  void clear() { keys_.clear(); }

 private:
  std::deque<KeyCode> keys_;
};

}  // namespace talveros
