// Winsock connections for the network serial ports. A wait is one WaitForMultipleObjects on the
// socket's network event (WSAEventSelect) and the console's input, as the COM port waits.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/net_connector.h"
#include "platform/overlapped_wait_win32.h"

namespace talveros {
namespace {

// Winsock is started once for the run and left running: the process ends it.
bool winsock_started() {
  // The lambda runs on the first call only, so its result, a failure included, holds for all later
  // calls.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// Whether the socket is readable / writable now, without waiting.
bool ready_now(SOCKET s, bool for_input, bool for_output) {
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  if (for_input) FD_SET(s, &readable);
  if (for_output) FD_SET(s, &writable);
  // Always in the set: Winsock reports a select whose sets are all empty as an error.
  FD_SET(s, &failed);
  timeval zero{0, 0};
  return select(0, &readable, &writable, &failed, &zero) > 0;
}

// Owns the socket and the event tied to it, and closes both. Calls on the socket do not block, so
// 0 from a send or receive means "nothing now" and -1 the end of the connection.
class Win32NetConnection final : public NetConnection {
 public:
  Win32NetConnection(SOCKET s, WSAEVENT event) : socket_(s), event_(event) {}
  ~Win32NetConnection() override {
    closesocket(socket_);
    WSACloseEvent(event_);
  }

  long send_some(const uint8_t* data, size_t n) override {
    // Capped before the cast to int: of 100000 bytes at most 65536 go out in one call, and the
    // caller sends the rest from the returned count on.
    int chunk = n > 0x10000 ? 0x10000 : static_cast<int>(n);
    int w = ::send(socket_, reinterpret_cast<const char*>(data), chunk, 0);
    if (w >= 0) return w;
    return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  }

  long receive_some(uint8_t* buf, size_t cap) override {
    int chunk = cap > 0x10000 ? 0x10000 : static_cast<int>(cap);
    int r = ::recv(socket_, reinterpret_cast<char*>(buf), chunk, 0);
    if (r > 0) return r;
    if (r == 0) return -1;  // the peer closed
    return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  }

  // READY is a hint: the recorded event may belong to the other direction, and the next send or
  // receive may then return 0.
  PortWait wait(Millis limit, bool for_input, bool for_output, WakeSource* wake) override {
    auto deadline = SerialClock::now() + limit;
    for (;;) {
      // The network events are edge-triggered: what is there already is looked at first.
      if ((for_input || for_output) && ready_now(socket_, for_input, for_output)) return PortWait::READY;
      // Taken anew each round, so rounds that end without a result do not lengthen the wait.
      auto left = std::chrono::ceil<Millis>(deadline - SerialClock::now());
      if (left < Millis(0)) left = Millis(0);
      // With neither direction asked for, network events are left out, and only the wake source or
      // the time ends the wait.
      OverlappedWait w = wait_overlapped((for_input || for_output) ? event_ : nullptr, wake, left);
      switch (w) {
        case OverlappedWait::WOKEN: return PortWait::WOKEN;
        case OverlappedWait::TIMED_OUT: return PortWait::TIMED_OUT;
        case OverlappedWait::FAILED: return PortWait::BROKEN;
        case OverlappedWait::DONE: {
          WSANETWORKEVENTS events{};
          // Fetches the recorded events, clears them and resets the event in one step; left set,
          // the event would end the next wait at once.
          if (WSAEnumNetworkEvents(socket_, event_, &events) != 0) return PortWait::BROKEN;
          // A close or an error is seen by the next read or send.
          if (events.lNetworkEvents) return PortWait::READY;
          // Set without a recorded event: look again, unless the time is up.
          break;
        }
      }
      if (SerialClock::now() >= deadline) return PortWait::TIMED_OUT;
    }
  }

 private:
  SOCKET socket_;
  WSAEVENT event_;
};

NetFailure failure_of(int err) {
  switch (err) {
    case WSAECONNREFUSED: return NetFailure::REFUSED;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAENETDOWN: return NetFailure::UNREACHABLE;
    case WSAETIMEDOUT: return NetFailure::TIMED_OUT;
    default: return NetFailure::OTHER;
  }
}

// One address: a non-blocking connect, waited for at most limit.
SOCKET connect_one(const addrinfo& a, Millis limit, NetFailure* failure) {
  SOCKET s = ::socket(a.ai_family, a.ai_socktype, a.ai_protocol);
  if (s == INVALID_SOCKET) {
    *failure = NetFailure::OTHER;
    return INVALID_SOCKET;
  }
  u_long nonblocking = 1;
  // Must come before connect, which would otherwise block for the system's own time instead of
  // limit.
  ioctlsocket(s, FIONBIO, &nonblocking);
  int err = 0;
  if (::connect(s, a.ai_addr, static_cast<int>(a.ai_addrlen)) != 0) {
    err = WSAGetLastError();
    if (err == WSAEWOULDBLOCK) {
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      FD_SET(s, &failed);
      // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
      timeval tv{static_cast<long>(limit.count() / 1000), static_cast<long>((limit.count() % 1000) * 1000)};
      // Winsock reports a finished connect as writable and a failed one in the third set, so both
      // are watched.
      int r = select(0, nullptr, &writable, &failed, &tv);
      if (r == 0) {
        err = WSAETIMEDOUT;
      } else {
        int len = sizeof err;
        // Clears WSAEWOULDBLOCK, so that only the socket's own result decides below.
        err = 0;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0) err = WSAGetLastError();
        if (err == 0 && FD_ISSET(s, &failed)) err = WSAECONNREFUSED;
      }
    }
  }
  if (err != 0) {
    closesocket(s);
    *failure = failure_of(err);
    return INVALID_SOCKET;
  }
  BOOL one = TRUE;
  // Small writes go out at once instead of being gathered. A refusal of either option does not
  // fail the connection.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&one), sizeof one);
  return s;
}

}  // namespace

NetConnector system_net_connector() {
  // On failure the reason is that of the last address tried.
  return [](const std::string& host, const std::string& port, Millis limit, NetFailure* failure) -> std::unique_ptr<NetConnection> {
    *failure = NetFailure::OTHER;
    if (!winsock_started()) return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0 || !list) {
      *failure = rc == WSAHOST_NOT_FOUND || rc == WSANO_DATA ? NetFailure::UNKNOWN_HOST : NetFailure::OTHER;
      return nullptr;
    }
    SOCKET s = INVALID_SOCKET;
    // The limit applies to each address: three silent ones at 5 s take up to 15 s.
    for (addrinfo* a = list; a && s == INVALID_SOCKET; a = a->ai_next) s = connect_one(*a, limit, failure);
    freeaddrinfo(list);
    if (s == INVALID_SOCKET) return nullptr;
    WSAEVENT event = WSACreateEvent();
    if (event == WSA_INVALID_EVENT || WSAEventSelect(s, event, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
      if (event != WSA_INVALID_EVENT) WSACloseEvent(event);
      closesocket(s);
      return nullptr;
    }
    *failure = NetFailure::NONE;
    return std::make_unique<Win32NetConnection>(s, event);
  };
}

}  // namespace talveros
