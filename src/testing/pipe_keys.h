// Keys for the waits that watch the keyboard, typed into a pipe: a KeyWatch that gives the wait up
// on ESC, as the console's does.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "platform/key_watch.h"

namespace talveros::testing {

class PipeKeys final : public KeyWatch {
 public:
  PipeKeys() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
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

  intptr_t key_handle() const override { return fds_[0]; }
  bool give_up() override {
    ++asked_;
    char buf[64];
    bool esc = false;
    ssize_t n;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0)
      for (ssize_t i = 0; i < n; ++i) esc = esc || buf[i] == '\x1b';
    return esc;
  }

 private:
  int fds_[2];
  int asked_ = 0;
};

}  // namespace talveros::testing
