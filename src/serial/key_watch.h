// The keyboard as a wait of the serial link sees it. The link never reads keys itself: the menus
// hand this in (start-up hands in the one every wait uses unless it is given another), and the
// waits ask it whether a key is waiting and, where ESC gives the wait up, which one it is.
#pragma once

#include "platform/key_codes.h"
#include "platform/wake_source.h"

namespace talveros {

class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  // True when a key is waiting; nothing is consumed (it stays for the next read_key).
  virtual bool key_pending() = 0;
  // The waiting key, taken; 0 when none is.
  virtual KeyCode take_key() = 0;
  // What the port's wait can wake on when a key arrives; nullptr when there is nothing to wait on.
  virtual WakeSource* wake() = 0;
};

// What a key may do while the link waits.
enum class KeyRule {
  IGNORED,           // keys are not looked at
  ESC_GIVES_UP,      // ESC ends the wait; other keys are taken and dropped (type-ahead anyway)
  ANY_KEY_GIVES_UP,  // any key ends the wait and stays for the next read_key
};

}  // namespace talveros
