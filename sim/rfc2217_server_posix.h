// fenk-sim --rfc2217: the simulated FENK's line served as an RFC 2217 server, one client at a time
// (a second one is turned away while the first is connected). The server stands where ser2net
// (started with a configuration of its own, ser2net -c FILE) would: on the far end of the simulator's pty, so the FENK, its pace and its controls are those
// of the pty. What the client sets is applied to the line: the pace follows its speed (where the
// line is paced, --baud), 7 data bits clear bit 7 both ways, and the FENK's output waits while DTR
// or RTS is off. The `cts on|off` control sends a modem-state notice.
#pragma once

#include <poll.h>

#include <string>
#include <vector>

#include "fenk_core.h"
#include "linked_pty_posix.h"
#include "rfc2217_server_session.h"
#include "sim_event_loop_posix.h"

namespace fenk {

class Rfc2217Server final : public LoopGuest {
 public:
  Rfc2217Server(FenkCore& core, SimEventLoop& loop, LinkedPty& pty) : core_(core), loop_(loop), pty_(pty) {}
  ~Rfc2217Server() override;
  // Listens on [ADDR:]PORT (ADDR 127.0.0.1 when left out, PORT 0 for any free one). False with a
  // message on stderr when it cannot; *where is "ADDR:PORT" as bound.
  bool listen(const std::string& address, std::string* where);

  void add_fds(std::vector<pollfd>& fds) override;
  void serve(const pollfd* fds, size_t n) override;
  void after_control() override;

 private:
  void accept_client();
  void drop_client(const char* why);
  void read_client();
  void write_client();
  void read_line();
  void write_line();
  void report_line();

  FenkCore& core_;
  SimEventLoop& loop_;
  LinkedPty& pty_;
  int listen_fd_ = -1;
  int client_fd_ = -1;
  int line_fd_ = -1;  // the pty's far side, where the server stands
  Rfc2217ServerSession session_;
  std::string to_line_;
  ComLine reported_{};
  bool reported_once_ = false;
  // Which slot of the poll set each descriptor got (-1: not polled this round).
  int listen_slot_ = -1, client_slot_ = -1, line_slot_ = -1;
};

}  // namespace fenk
