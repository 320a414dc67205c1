// The server side of an RFC 2217 connection as fenk-sim speaks it, free of sockets: it agrees to
// BINARY, SUPPRESS-GO-AHEAD and the client's COM-PORT-OPTION, refuses every other option, answers
// each com-port command with the value now in use, and keeps the line settings, DTR and RTS the
// client set. Data from the client come out of inbound(), data for it go in with queue_data().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/telnet_codec.h"
#include "network/telnet_options.h"

namespace fenk {

struct ComLine {
  int baud = 19200;
  int datasize = 8;
  int parity = 1;    // RFC 2217: 1 none, 2 odd, 3 even, 4 mark, 5 space
  int stopsize = 1;  // 1, 2, or 3 for 1.5
  bool dtr = false;
  bool rts = false;
};

class Rfc2217ServerSession final : private talveros::telnet::Handler {
 public:
  Rfc2217ServerSession();
  // The opening offers.
  void start();
  void receive(const uint8_t* bytes, size_t n);
  void queue_data(const uint8_t* bytes, size_t n);
  // The FENK's CTS: a notice goes out when it changed and the client asked for CTS changes.
  void set_cts(bool on);

  std::string& outbound() { return outbound_; }
  std::string& inbound() { return inbound_; }
  const ComLine& line() const { return line_; }
  // Set when a command changed the line (settings, DTR/RTS); the caller clears it.
  bool line_changed = false;
  // The client uses COM-PORT-OPTION: it said WILL, or it sends com-port commands. pyserial takes
  // the server's DO that crosses its own WILL on the wire for the answer and may never send WILL.
  bool com_port() const { return options_.remote_on(talveros::telnet::OPT_COM_PORT) || commands_seen_; }

 private:
  void data(const uint8_t* bytes, size_t n) override;
  void negotiation(uint8_t verb, uint8_t option) override;
  void subnegotiation(uint8_t option, const uint8_t* body, size_t n) override;
  void answer(uint8_t code, const uint8_t* value, size_t n);
  void answer(uint8_t code, uint8_t value) { answer(code, &value, 1); }
  uint8_t modem_state(bool changed) const;
  void notify_modem_state(bool changed);
  void control(uint8_t value);

  talveros::telnet::Decoder decoder_;
  talveros::telnet::Options options_;
  std::string outbound_;
  std::string inbound_;
  ComLine line_;
  bool cts_ = true;
  uint8_t modemstate_mask_ = 0xFF;
  bool commands_seen_ = false;
};

}  // namespace fenk
