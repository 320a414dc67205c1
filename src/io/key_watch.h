// The keyboard as a wait for something slow watches it: the serial link waiting for the FENK, a
// write to a FIFO or printer whose reader stopped taking data. The wait blocks on its device and on
// wake() at once (no CPU while nothing happens); when a key arrives it looks at the key to decide
// whether the user ends the wait. The menus and start-up hand the watch in; nothing below them
// reads the keyboard itself.
#pragma once

#include "io/key_codes.h"
#include "io/wake_source.h"

namespace talveros {

class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  // True when a key is waiting; nothing is consumed (it stays for the next read_key).
  virtual bool key_pending() = 0;
  // The waiting key, taken; 0 when none is.
  virtual KeyCode take_key() = 0;
  // What a wait can wake on when a key arrives, in the platform's native form where there is one
  // (a descriptor on POSIX, the console input handle on Windows); nullptr when there is nothing to
  // wait on.
  virtual WakeSource* wake() = 0;
  // Something slow starts (an exchange with the FENK): keys typed from now on were typed while the
  // program was busy and are thrown away as type-ahead at the next key wait.
  virtual void mark_busy() {}
};

// What a key may do while a wait watches the keyboard.
enum class KeyRule {
  IGNORED,           // keys are not looked at
  ESC_GIVES_UP,      // ESC ends the wait; other keys are taken and dropped (type-ahead anyway)
  ANY_KEY_GIVES_UP,  // any key ends the wait and stays for the next read_key
};

// Takes the waiting keys up to the first ESC; true when there was one. The other keys are dropped:
// they were typed ahead during a wait that throws type-ahead away anyway.
inline bool escape_taken(KeyWatch& keys) {
  while (keys.key_pending()) {
    KeyCode key = keys.take_key();
    if (key == 0) return false;
    if (key == KEY_ESC) return true;
  }
  return false;
}

}  // namespace talveros
