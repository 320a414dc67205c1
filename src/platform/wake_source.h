// Something besides the serial port that a wait of the link may be woken by: the key input of
// the terminal. Each platform gives it its native form (a descriptor to poll on POSIX, a waitable
// handle on Windows); a port of the same platform knows that form and waits on it together with
// its own data in one call. Any other port only asks signalled() between short slices of its wait.
#pragma once

namespace talveros {

class WakeSource {
 public:
  virtual ~WakeSource() = default;
  // True when the event is there (input is waiting); nothing is consumed.
  virtual bool signalled() = 0;
};

}  // namespace talveros
