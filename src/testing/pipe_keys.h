// Keys for the waits that watch the keyboard, typed into a pipe: a KeyWatch whose wake source is
// the pipe's read end, as the console's is its standard input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "io/key_watch.h"
#include "platform/fd_wake_posix.h"

namespace talveros::testing {

class PipeKeys final : public KeyWatch {
 public:
  PipeKeys() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
    wake_ = FdWakeSource(fds_[0]);
  }
  ~PipeKeys() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  PipeKeys(const PipeKeys&) = delete;
  PipeKeys& operator=(const PipeKeys&) = delete;

  void type(std::string_view keys) {
    if (::write(fds_[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) fds_[1] = -1;
  }
  // How often the wait asked about keys.
  int asked() const { return asked_; }

  bool key_pending() override {
    ++asked_;
    return wake_.signalled();
  }
  KeyCode take_key() override {
    unsigned char c = 0;
    return ::read(fds_[0], &c, 1) == 1 ? static_cast<KeyCode>(c) : 0;
  }
  WakeSource* wake() override { return &wake_; }

 private:
  int fds_[2];
  int asked_ = 0;
  FdWakeSource wake_{-1};
};

}  // namespace talveros::testing
