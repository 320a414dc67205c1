#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/fd_wake_posix.h"
#include "platform/net_connector.h"

namespace talveros {
namespace {

// A wake source that is not a descriptor is looked at between slices of this length.
constexpr Millis WAKE_SLICE{20};

int poll_ms(Millis d) {
  auto ms = d.count();
  if (ms < 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

class PosixNetConnection final : public NetConnection {
 public:
  explicit PosixNetConnection(int fd) : fd_(fd) {}
  ~PosixNetConnection() override { ::close(fd_); }

  long send_some(const uint8_t* data, size_t n) override {
    for (;;) {
      ssize_t w = ::send(fd_, data, n, MSG_NOSIGNAL);
      if (w >= 0) return static_cast<long>(w);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      return -1;
    }
  }

  long receive_some(uint8_t* buf, size_t cap) override {
    for (;;) {
      ssize_t r = ::recv(fd_, buf, cap, 0);
      if (r > 0) return static_cast<long>(r);
      if (r == 0) return -1;  // the peer closed
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      return -1;
    }
  }

  PortWait wait(Millis limit, bool for_input, bool for_output, WakeSource* wake) override {
    auto deadline = SerialClock::now() + limit;
    // A wake source with a descriptor is polled beside the socket; one without is asked between
    // short slices.
    const int key_fd = wake_fd(wake);
    const bool sliced = wake && key_fd < 0;
    for (;;) {
      if (sliced && wake->signalled()) return PortWait::WOKEN;
      pollfd fds[2];
      nfds_t nfds = 0;
      short events = static_cast<short>((for_input ? POLLIN : 0) | (for_output ? POLLOUT : 0));
      // Asked for neither, the socket is left out: a hang-up would otherwise end every wait at
      // once while nobody reads.
      int socket_slot = -1;
      if (events) {
        socket_slot = static_cast<int>(nfds);
        fds[nfds++] = {fd_, events, 0};
      }
      int wake_slot = -1;
      if (key_fd >= 0) {
        wake_slot = static_cast<int>(nfds);
        fds[nfds++] = {key_fd, POLLIN, 0};
      }
      auto left = std::chrono::ceil<Millis>(deadline - SerialClock::now());
      if (sliced && left > WAKE_SLICE) left = WAKE_SLICE;
      int r = poll(fds, nfds, poll_ms(left));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return PortWait::BROKEN;
      if (r == 0) {
        if (SerialClock::now() < deadline) continue;
        return PortWait::TIMED_OUT;
      }
      // A hang-up or an error is seen by the next read or send.
      if (socket_slot >= 0 && fds[socket_slot].revents) return PortWait::READY;
      if (wake_slot >= 0 && fds[wake_slot].revents) return PortWait::WOKEN;
    }
  }

 private:
  int fd_;
};

NetFailure failure_of(int err) {
  switch (err) {
    case ECONNREFUSED: return NetFailure::REFUSED;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN: return NetFailure::UNREACHABLE;
    case ETIMEDOUT: return NetFailure::TIMED_OUT;
    default: return NetFailure::OTHER;
  }
}

// One address: a non-blocking connect, waited for at most limit. The descriptor, or -1 with
// *failure set.
int connect_one(const addrinfo& a, Millis limit, NetFailure* failure) {
  int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) {
    *failure = NetFailure::OTHER;
    return -1;
  }
  int err = 0;
  if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
    err = errno;
    if (err == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int r;
      do r = poll(&p, 1, poll_ms(limit));
      while (r < 0 && errno == EINTR);
      if (r == 0) {
        err = ETIMEDOUT;
      } else {
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
    }
  }
  if (err != 0) {
    ::close(fd);
    *failure = failure_of(err);
    return -1;
  }
  // Commands and replies are a few bytes each: they go out at once, not when a segment fills.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  return fd;
}

}  // namespace

NetConnector system_net_connector() {
  return [](const std::string& host, const std::string& port, Millis limit, NetFailure* failure) -> std::unique_ptr<NetConnection> {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0 || !list) {
      *failure = rc == EAI_NONAME || rc == EAI_FAIL || rc == EAI_NODATA ? NetFailure::UNKNOWN_HOST : NetFailure::OTHER;
      return nullptr;
    }
    *failure = NetFailure::OTHER;
    int fd = -1;
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) fd = connect_one(*a, limit, failure);
    freeaddrinfo(list);
    if (fd < 0) return nullptr;
    *failure = NetFailure::NONE;
    return std::make_unique<PosixNetConnection>(fd);
  };
}

}  // namespace talveros
