#include "platform/device_write_posix.h"

#include <poll.h>
#include <signal.h>

#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/fd_wake_posix.h"

namespace talveros {
namespace {

enum class Wait { ROOM, BROKEN, GIVEN_UP };

// A key watch without a descriptor to poll is looked at between slices of this length.
constexpr int KEY_SLICE_MS = 20;

// Blocks until fd takes data, reports an error or hang-up, or the user gives the wait up (ESC).
Wait wait_for_room(int fd, KeyWatch* keys) {
  int key_fd = wake_fd(keys ? keys->wake() : nullptr);
  bool sliced = keys && key_fd < 0;
  for (;;) {
    if (sliced && escape_taken(*keys)) return Wait::GIVEN_UP;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {key_fd, POLLIN, 0}};
    int n = poll(fds, 2, sliced ? KEY_SLICE_MS : -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Wait::BROKEN;
    }
    if (fds[0].revents & POLLOUT) return Wait::ROOM;
    if (fds[0].revents) return Wait::BROKEN;  // error or hang-up: no room will come
    if (fds[1].revents & POLLIN) {
      if (escape_taken(*keys)) return Wait::GIVEN_UP;
    } else if (fds[1].revents) {
      key_fd = -1;  // the keyboard is gone: watch the device alone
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
