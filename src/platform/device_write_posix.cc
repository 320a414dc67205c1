#include "platform/device_write_posix.h"

#include <poll.h>
#include <signal.h>

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>

#include "platform/fd_wait_posix.h"

namespace talveros {
namespace {

enum class Wait { ROOM, BROKEN, GIVEN_UP };

// The keys of a watch that has nothing to poll, asked between slices of the wait.
class AskKeys final : public WakeSource {
 public:
  explicit AskKeys(KeyWatch& keys) : keys_(keys) {}
  bool signalled() override { return keys_.key_pending(); }

 private:
  KeyWatch& keys_;
};

// Blocks until fd takes data, reports an error or hang-up, or the user gives the wait up (ESC).
Wait wait_for_room(int fd, KeyWatch* keys) {
  WakeSource* wake = keys ? keys->wake() : nullptr;
  std::optional<AskKeys> asked;
  if (keys && !wake) wake = &asked.emplace(*keys);
  for (;;) {
    short revents = 0;
    switch (wait_fd(fd, POLLOUT, wake, ENDLESS_FD_WAIT, &revents)) {
      case FdWait::READY: return (revents & POLLOUT) ? Wait::ROOM : Wait::BROKEN;  // else error or hang-up
      case FdWait::WOKEN:
        if (escape_taken(*keys)) return Wait::GIVEN_UP;
        break;
      case FdWait::TIMED_OUT: break;  // not without a limit
      case FdWait::FAILED: return Wait::BROKEN;
    }
  }
}

}  // namespace

bool write_watching_keys(int fd, const void* data, size_t size, KeyWatch* keys) {
  // SIGPIPE is held back in this thread while writing, and one raised by our write is taken
  // off again; one that was pending before stays pending.
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  sigset_t pending;
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE);

  const char* p = static_cast<const char*>(data);
  bool ok = true;
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      Wait w = wait_for_room(fd, keys);
      if (w == Wait::ROOM) continue;
      errno = w == Wait::GIVEN_UP ? ECANCELED : EIO;
    } else if (n == 0) {
      errno = EIO;
    }
    ok = false;
    break;
  }

  int saved = errno;
  if (!ok && saved == EPIPE && !was_pending) {
    timespec zero{};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  errno = saved;
  return ok;
}

}  // namespace talveros
