/*
 * Carries bytes between one TCP client and the far side of the pty, as a guest of the poll loop.
 * add_fds() puts the sockets and the pty into the poll set and notes their slots; serve() must
 * then get the results of that same round. Client bytes pass through session_ into to_line_ and on
 * to the pty, while pty bytes are escaped into the session's outbound text and sent from there.
 * Settings the client changes are printed, and the speed is handed to the event loop.
 */
#include "rfc2217_server_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fenk {
namespace {

// Each way at most this much is held; beyond it the server stops reading and TCP or the pty holds
// the rest back.
constexpr size_t HOLD_LIMIT = 4096;

// Starts at from, so that only newly added bytes change: E1h becomes 61h, and what was queued
// earlier stays as it was.
void strip_bit7(std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) s[i] = static_cast<char>(s[i] & 0x7F);
}

}  // namespace

Rfc2217Server::~Rfc2217Server() {
  if (client_fd_ >= 0) close(client_fd_);
  if (listen_fd_ >= 0) close(listen_fd_);
  if (line_fd_ >= 0) close(line_fd_);
}

bool Rfc2217Server::listen(const std::string& address, std::string* where) {
  std::string addr = "127.0.0.1", port = address;
  // Without a colon the whole text is the port, and the address stays loopback.
  if (size_t colon = address.rfind(':'); colon != std::string::npos) {
    addr = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  char* end = nullptr;
  long number = std::strtol(port.c_str(), &end, 10);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // strtol stops at the first character that is no digit, so "80x" is refused by the *end test.
  // inet_pton takes numeric addresses only; a host name fails here.
  if (port.empty() || *end != 0 || number < 0 || number > 65535 || inet_pton(AF_INET, addr.c_str(), &a.sin_addr) != 1) {
    std::fprintf(stderr, "fenk-sim: --rfc2217 %s: not [ADDR:]PORT\n", address.c_str());
    return false;
  }
  a.sin_port = htons(static_cast<uint16_t>(number));
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  socklen_t len = sizeof a;
  // getsockname comes last and overwrites a with the address as bound, so that PORT 0 is reported
  // below as the port the kernel chose.
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 4) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    std::fprintf(stderr, "fenk-sim: --rfc2217 %s: %s\n", address.c_str(), std::strerror(errno));
    return false;
  }
  *where = addr + ":" + std::to_string(ntohs(a.sin_port));
  return true;
}

void Rfc2217Server::add_fds(std::vector<pollfd>& fds) {
  listen_slot_ = client_slot_ = line_slot_ = -1;
  const size_t base = fds.size();  // serve() gets the set from here on
  // Opened on demand, which also covers a replug: serve() closes the descriptor of an unplugged
  // pty, and the next round opens the new one by its path.
  if (line_fd_ < 0 && pty_.plugged())
    line_fd_ = ::open(pty_.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Slots count from base, not from the start of the set: with 3 descriptors already in it, the
  // listener is slot 0.
  listen_slot_ = static_cast<int>(fds.size() - base);
  fds.push_back({listen_fd_, POLLIN, 0});
  if (client_fd_ >= 0) {
    short events = 0;
    if (to_line_.size() < HOLD_LIMIT) events |= POLLIN;
    // Asked for only while something waits; an idle socket is nearly always writable and would
    // wake the loop without end.
    if (!session_.outbound().empty()) events |= POLLOUT;
    client_slot_ = static_cast<int>(fds.size() - base);
    fds.push_back({client_fd_, events, 0});
  }
  if (line_fd_ >= 0) {
    short events = 0;
    // The FENK sends only while DTR and RTS are on; without a client its output goes nowhere.
    bool may_send = client_fd_ < 0 || (session_.line().dtr && session_.line().rts);
    // A new session starts with DTR and RTS off, so a client gets no output from the FENK until it
    // has raised both.
    if (may_send && session_.outbound().size() < HOLD_LIMIT) events |= POLLIN;
    if (!to_line_.empty()) events |= POLLOUT;
    line_slot_ = static_cast<int>(fds.size() - base);
    fds.push_back({line_fd_, events, 0});
  }
}

void Rfc2217Server::serve(const pollfd* fds, size_t n) {
  // A slot of -1 reads as no events. A client accepted in this round has no slot yet and is first
  // read in the next one.
  auto revents = [&](int slot) -> short { return slot >= 0 && static_cast<size_t>(slot) < n ? fds[slot].revents : 0; };
  if (revents(listen_slot_) & POLLIN) accept_client();
  short c = revents(client_slot_);
  // Hangups and errors go to read_client() as well, since recv() tells the reason and the client
  // is dropped there.
  if (client_fd_ >= 0 && (c & (POLLIN | POLLHUP | POLLERR))) read_client();
  short l = revents(line_slot_);
  if (line_fd_ >= 0 && (l & POLLIN)) read_line();
  if (line_fd_ >= 0 && (l & (POLLERR | POLLHUP | POLLNVAL)) && !pty_.plugged()) {
    close(line_fd_);  // unplugged: the pty is gone
    line_fd_ = -1;
    if (client_fd_ >= 0) drop_client("Leitung getrennt");
  }
  // CTS may have changed without a control line (a drop inside the next record): the client is
  // told in the same round.
  if (client_fd_ >= 0) session_.set_cts(core_.cts());
  // Both writes are tried in each round, whatever poll said: the descriptors do not block, and
  // what does not fit stays queued.
  write_line();
  write_client();
}

void Rfc2217Server::after_control() {
  if (client_fd_ < 0) return;
  session_.set_cts(core_.cts());
  write_client();
}

void Rfc2217Server::accept_client() {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  char who[64];
  inet_ntop(AF_INET, &peer.sin_addr, who, sizeof who);
  // A further client is accepted and closed at once; left in the backlog, it would keep the
  // listener readable.
  if (client_fd_ >= 0) {
    close(fd);
    std::printf("rfc2217: weiterer Client abgewiesen (%s)\n", who);
    std::fflush(stdout);
    return;
  }
  int one = 1;
  // Small answers and notices go out at once instead of being gathered into larger segments.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  client_fd_ = fd;
  // A fresh session forgets the last client's settings, options and unsent output. CTS is set
  // before start(), while com_port() is still false, so it is stored without a notice.
  session_ = Rfc2217ServerSession();
  session_.set_cts(core_.cts());
  session_.start();
  to_line_.clear();
  reported_once_ = false;
  std::printf("rfc2217: Client verbunden (%s:%d)\n", who, ntohs(peer.sin_port));
  std::fflush(stdout);
}

// Sets client_fd_ to -1, which the later steps of serve() test before they use the client again.
void Rfc2217Server::drop_client(const char* why) {
  close(client_fd_);
  client_fd_ = -1;
  to_line_.clear();
  std::printf("rfc2217: Client getrennt (%s)\n", why);
  std::fflush(stdout);
}

void Rfc2217Server::read_client() {
  uint8_t buf[HOLD_LIMIT];
  ssize_t got = recv(client_fd_, buf, sizeof buf, 0);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
    drop_client(got == 0 ? "vom Client beendet" : std::strerror(errno));
    return;
  }
  if (got < 0) return;
  session_.receive(buf, static_cast<size_t>(got));
  std::string& in = session_.inbound();
  size_t from = to_line_.size();
  to_line_ += in;
  in.clear();
  // Only the bytes from this read are masked, from the old end of the queue on.
  if (session_.line().datasize == 7) strip_bit7(to_line_, from);
  if (session_.line_changed) {
    session_.line_changed = false;
    report_line();
  }
}

void Rfc2217Server::write_client() {
  if (client_fd_ < 0) return;
  std::string& out = session_.outbound();
  while (!out.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error, handled below by dropping
    // the client, instead of SIGPIPE.
    ssize_t w = send(client_fd_, out.data(), out.size(), MSG_NOSIGNAL);
    if (w > 0) {
      out.erase(0, static_cast<size_t>(w));
      continue;
    }
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) return;
    drop_client(std::strerror(errno));
    return;
  }
}

void Rfc2217Server::read_line() {
  uint8_t buf[HOLD_LIMIT];
  ssize_t got = read(line_fd_, buf, sizeof buf);
  if (got <= 0 || client_fd_ < 0) return;  // without a client the FENK's output is lost, as on an open line
  // Masked before queue_data() escapes it: FFh becomes 7Fh here and needs no doubling, and the
  // telnet commands in the outbound text stay untouched.
  if (session_.line().datasize == 7)
    for (ssize_t i = 0; i < got; ++i) buf[i] &= 0x7F;
  session_.queue_data(buf, static_cast<size_t>(got));
}

void Rfc2217Server::write_line() {
  if (line_fd_ < 0 || to_line_.empty()) return;
  // A short write leaves the rest at the front of the queue, and add_fds() then asks for POLLOUT.
  ssize_t w = write(line_fd_, to_line_.data(), to_line_.size());
  if (w > 0) to_line_.erase(0, static_cast<size_t>(w));
}

// The line's settings when they changed (DTR and RTS change at every exchange and are not shown).
void Rfc2217Server::report_line() {
  const ComLine& l = session_.line();
  if (reported_once_ && l.baud == reported_.baud && l.datasize == reported_.datasize && l.parity == reported_.parity &&
      l.stopsize == reported_.stopsize)
    return;
  if (!reported_once_ || l.baud != reported_.baud) loop_.set_line_speed(l.baud);
  // Indexed by the RFC 2217 parity number: 8 data bits, parity 3 and 1 stop bit print as "8E1".
  const char parity[] = "?NOEMS";
  std::printf("rfc2217: %d bit/s %d%c%s\n", l.baud, l.datasize, parity[l.parity < 6 ? l.parity : 0],
              l.stopsize == 3 ? "1.5" : std::to_string(l.stopsize).c_str());
  std::fflush(stdout);
  reported_ = l;
  reported_once_ = true;
}

}  // namespace fenk
