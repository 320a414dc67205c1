// What a wait for a slow device watches besides the device: the keyboard. A FIFO or a printer
// whose reader stops taking data must not hold the program for ever, so the write blocks on the
// device and on key_handle() at once (no CPU while nothing happens) and, when a key arrives, asks
// give_up() whether the user ends the wait.
#pragma once

#include <cstdint>

namespace talveros {

// No keyboard to watch: the wait then watches the device alone.
inline constexpr intptr_t NO_KEY_HANDLE = -1;

class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  // What becomes ready when a key arrives: a descriptor on POSIX, a handle on Windows; or
  // NO_KEY_HANDLE.
  virtual intptr_t key_handle() const = 0;
  // Takes the keys that are waiting; true when one of them gives the wait up (ESC).
  virtual bool give_up() = 0;
};

}  // namespace talveros
