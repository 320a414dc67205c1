// A wake source that is a descriptor to poll (the terminal's standard input, the read end of the
// stop request's pipe), and the descriptor of any wake source for the POSIX waits.
#pragma once

#include <poll.h>

#include "io/wake_source.h"

namespace talveros {

class FdWakeSource final : public WakeSource {
 public:
  explicit FdWakeSource(int fd) : fd_(fd) {}
  bool signalled() override {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
  }
  std::optional<NativeWaitHandle> native_wait_handle() const override { return NativeWaitHandle{fd_}; }

 private:
  int fd_;
};

// The descriptor a wait polls for wake (POLLIN); -1 when there is none (no wake source, or one
// the wait has to ask between slices).
inline int wake_fd(const WakeSource* wake) {
  auto native = wake ? wake->native_wait_handle() : std::nullopt;
  return native ? static_cast<int>(native->value) : -1;
}

}  // namespace talveros
