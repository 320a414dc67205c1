// The client side of an RFC 2217 connection, free of sockets and clocks: what TALVEROS offers at
// the start (BINARY and SUPPRESS-GO-AHEAD both ways, WILL COM-PORT-OPTION), the com-port commands
// it sends (line settings, no flow control, DTR/RTS, the modem-state mask for CTS), and what it
// makes of the server's answers and notices. The network port (network_port.h) feeds it what
// arrives and sends what it queues.
//
// What counts about a server:
// - COM-PORT-OPTION agreed (DO), refused (DONT) or not answered yet.
// - The settings it confirmed (each is answered with the value the server really uses).
// - Modem lines: a server in front of a device without them (ser2net on a pty, started as
//   ser2net -c FILE with a configuration of its own) does not answer SET-CONTROL for DTR and
//   RTS, and may report CTS off all the same. Only a server that has
//   answered DTR or RTS is taken to have modem lines; without them CTS counts as on, as for a
//   local port without modem lines.
// - CTS: what the last NOTIFY-MODEMSTATE said; none yet counts as on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "network/telnet_codec.h"
#include "network/telnet_options.h"

namespace talveros {

class Rfc2217Client final : private telnet::Handler {
 public:
  Rfc2217Client();

  // The opening offers, queued.
  void start();
  // What the server sent: data go to inbound(), the rest is acted on (answers queued).
  void receive(const uint8_t* bytes, size_t n);

  // Data for the line, IAC doubled.
  void queue_data(const uint8_t* bytes, size_t n);
  // Speed, 7 data bits, no parity, 1 stop bit, no flow control.
  void queue_settings(int baud);
  void queue_dtr_rts(bool on);
  // Asks for notices of CTS changes.
  void queue_modemstate_mask();
  // Asks for the speed in use (every server must answer): a sign of life.
  void queue_speed_query();

  // What is to go to the server; the caller erases what it sent.
  std::string& outbound() { return outbound_; }
  // Data received, in order; the caller erases what it took.
  std::string& inbound() { return inbound_; }

  bool com_port_agreed() const { return options_.local_on(telnet::OPT_COM_PORT); }
  bool com_port_refused() const { return options_.local_refused(telnet::OPT_COM_PORT); }
  // All four line settings answered since the last queue_settings.
  bool settings_confirmed() const { return (answered_ & ALL_SETTINGS) == ALL_SETTINGS; }
  // The server has answered a SET-BAUDRATE at least once (so it answers the speed query too).
  bool settings_answered_once() const { return speed_answered_ever_; }
  bool modem_lines() const { return modem_lines_; }
  // CTS as the port goes by: the last notice where the server has modem lines, else on.
  bool cts() const { return !modem_lines_ || !told_cts_ || *told_cts_; }
  // The CTS of the last notice (none yet: nullopt).
  std::optional<bool> told_cts() const { return told_cts_; }
  // Counts every message of the server (negotiation, answer, notice): the port's sign of life.
  unsigned long server_messages() const { return server_messages_; }
  unsigned long modemstate_notices() const { return notices_; }

  // Events for the trace, oldest first (at most a few dozen are kept).
  std::deque<std::string>& notes() { return notes_; }

 private:
  static constexpr unsigned SPEED = 1, DATASIZE = 2, PARITY = 4, STOPSIZE = 8;
  static constexpr unsigned ALL_SETTINGS = SPEED | DATASIZE | PARITY | STOPSIZE;

  void data(const uint8_t* bytes, size_t n) override;
  void negotiation(uint8_t verb, uint8_t option) override;
  void subnegotiation(uint8_t option, const uint8_t* body, size_t n) override;
  void com_port_answer(uint8_t code, const uint8_t* value, size_t n);
  void command(uint8_t code, const uint8_t* value, size_t n);
  void note(std::string text);

  telnet::Decoder decoder_;
  telnet::Options options_;
  std::string outbound_;
  std::string inbound_;
  std::deque<std::string> notes_;
  int asked_baud_ = 0;
  // What the trace was told last of each setting (-1: nothing yet).
  unsigned long told_baud_ = 0;
  int told_datasize_ = -1, told_parity_ = -1, told_stopsize_ = -1, told_modemstate_ = -1;
  bool no_flow_told_ = false;
  unsigned answered_ = 0;
  bool modem_lines_ = false;
  bool speed_answered_ever_ = false;
  std::optional<bool> told_cts_;
  unsigned long server_messages_ = 0;
  unsigned long notices_ = 0;
  unsigned long dropped_seen_ = 0;
  bool com_port_noted_ = false;
};

}  // namespace talveros
