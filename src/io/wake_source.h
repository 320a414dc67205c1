// Something besides the serial port that a wait of the link may be woken by: the key input of
// the terminal, a stop request of a run without the screen. Each platform gives it its native
// form (a descriptor to poll on POSIX, a waitable handle on Windows), which a port of the same
// platform waits on together with its own data in one call. A source without one (a test's keys)
// is only asked signalled() between short slices of the wait.
#pragma once

#include <cstdint>
#include <optional>

namespace talveros {

// A descriptor (POSIX) or a HANDLE (Windows), carried as an integer so that the interface needs
// neither system's headers. wake_fd (fd_wake_posix.h) and wake_handle (wake_handle_win32.h) give
// it back in its own type.
struct NativeWaitHandle {
  std::intptr_t value;
};

class WakeSource {
 public:
  virtual ~WakeSource() = default;
  // True when the event is there (input is waiting); nothing is consumed. A native handle may
  // also be signalled by events that are none (a console's focus and size events): a wait that
  // wakes on it asks here before it ends.
  virtual bool signalled() = 0;
  // What a wait blocks on for this source; none: the wait asks signalled() between slices.
  virtual std::optional<NativeWaitHandle> native_wait_handle() const { return std::nullopt; }
};

}  // namespace talveros
