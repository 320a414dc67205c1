// A wake source that is a descriptor to poll (the terminal's standard input), in the form the
// POSIX serial port waits on together with its own descriptor.
#pragma once

#include <poll.h>

#include "platform/wake_source.h"

namespace talveros {

class FdWakeSource final : public WakeSource {
 public:
  explicit FdWakeSource(int fd) : fd_(fd) {}
  int fd() const { return fd_; }
  bool signalled() override {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
  }

 private:
  int fd_;
};

}  // namespace talveros
