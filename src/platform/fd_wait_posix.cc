#include "platform/fd_wait_posix.h"

#include <poll.h>

#include <cerrno>
#include <climits>

#include "platform/fd_wake_posix.h"

namespace talveros {
namespace {

// A wake source without a descriptor is asked at least this often.
constexpr int WAKE_SLICE_MS = 20;

}  // namespace

FdWait wait_fd(int fd, short events, WakeSource* wake, std::chrono::milliseconds limit, short* revents) {
  using Clock = std::chrono::steady_clock;
  const bool endless = limit == ENDLESS_FD_WAIT;
  const Clock::time_point deadline = endless ? Clock::time_point::max() : Clock::now() + limit;
  int key_fd = wake_fd(wake);
  const bool sliced = wake && key_fd < 0;
  for (;;) {
    if (sliced && wake->signalled()) return FdWait::WOKEN;
    int ms = -1;
    if (!endless) {
      // Rounded up: a wait of less than a millisecond still sleeps instead of spinning.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      ms = left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }
    if (sliced && (ms < 0 || ms > WAKE_SLICE_MS)) ms = WAKE_SLICE_MS;
    // A negative descriptor is left out by poll.
    pollfd fds[2] = {{fd, events, 0}, {key_fd, POLLIN, 0}};
    int r = poll(fds, 2, ms);
    if (r < 0) {
      if (errno == EINTR) continue;
      return FdWait::FAILED;
    }
    if (fds[0].revents) {
      *revents = fds[0].revents;
      return FdWait::READY;
    }
    if (fds[1].revents & POLLIN) return FdWait::WOKEN;
    if (fds[1].revents) {
      key_fd = -1;  // the keyboard is gone: the device and the time are left
      continue;
    }
    if (r == 0 && !endless && Clock::now() >= deadline) return FdWait::TIMED_OUT;
  }
}

}  // namespace talveros
