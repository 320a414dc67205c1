#include "platform/fd_wait_posix.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <ctime>

#include "platform/fd_wake_posix.h"

namespace talveros {
namespace {

using std::chrono::milliseconds;

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  int read_end() const { return fd[0]; }
  void put() { EXPECT_EQ(write(fd[1], "x", 1), 1); }
  void hang_up() {
    close(fd[1]);
    fd[1] = -1;
  }
};

std::chrono::nanoseconds thread_cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// A device and a keyboard, each a pipe: what ends the wait, and that a keyboard that hangs up
// neither wakes the wait again and again nor ends it.
TEST(WaitFd, TheDeviceTheKeysOrTheTimeEndTheWait) {
  struct Case {
    const char* what;
    bool data, key, keyboard_hangs_up;
    FdWait outcome;
  };
  const Case cases[] = {
      {"nothing comes", false, false, false, FdWait::TIMED_OUT},
      {"the device has data", true, false, false, FdWait::READY},
      {"a key is there", false, true, false, FdWait::WOKEN},
      {"data and a key: the device first", true, true, false, FdWait::READY},
      {"the keyboard hangs up", false, false, true, FdWait::TIMED_OUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pipe device, keyboard;
    if (c.data) device.put();
    if (c.key) keyboard.put();
    if (c.keyboard_hangs_up) keyboard.hang_up();
    FdWakeSource keys(keyboard.read_end());
    short revents = 0;
    auto t0 = std::chrono::steady_clock::now();
    auto cpu0 = thread_cpu();
    EXPECT_EQ(wait_fd(device.read_end(), POLLIN, &keys, milliseconds(60), &revents), c.outcome);
    if (c.outcome == FdWait::READY) {
      EXPECT_TRUE(revents & POLLIN);
    }
    if (c.outcome == FdWait::TIMED_OUT) {
      EXPECT_GE(std::chrono::steady_clock::now() - t0, milliseconds(60));
      // Slept, not spun (a wait that polled the dead keyboard again and again would use it all).
      EXPECT_LT(thread_cpu() - cpu0, milliseconds(30));
    }
  }
}

}  // namespace
}  // namespace talveros
