// Key events of the Windows console (ReadConsoleInputW) as the byte sequences the key decoder
// reads, so that the Windows terminal hands the console the same input a POSIX terminal does.
// The event is described by the few fields the translation needs; the code has no Windows
// dependency and its table of cases runs on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/key_codes.h"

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

// Appends the sequence the key decoder turns into key (UTF-8 for CP437 characters from 80H on).
void append_key_sequence(std::string& out, KeyCode key);

// The keys read from the console, waiting to be handed to the decoder as whole sequences.
class ConsoleKeyBuffer {
 public:
  // Adds the key of a key event, as often as its repeat count says (a held key, at most 32).
  void add(const ConsoleKeyEvent& event);
  bool empty() const { return keys_.empty(); }
  // Serves a read of the terminal from the waiting keys where that needs no wait for the console:
  // whole sequences, at most cap bytes, into buf and *n. An ESC key goes out alone, and a read
  // with a time limit right after it (the decoder's short wait for the rest of a sequence) gets
  // nothing at once: a console reports whole keys, so nothing can follow an ESC within its key.
  // False when the caller has to wait for the console.
  bool serve(char* buf, size_t cap, int timeout_ms, size_t* n);
  void clear();

 private:
  std::deque<std::string> keys_;  // one sequence per key
  bool escape_ended_ = false;
};

}  // namespace talveros
