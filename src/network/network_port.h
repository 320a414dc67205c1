// The FENK over the network: a port named rfc2217://HOST:PORT is a Telnet connection with the
// Com Port Control Option (RFC 2217) to a server in front of the serial line (ser2net started
// with a configuration of its own, ser2net -c FILE; a terminal server; fenk-sim --rfc2217). It is
// one more SerialPort: the link paces its output at the line rate (the network has no output queue
// to ask), and its waits, verdicts and trace stay as they
// are. What the port adds:
// - At the connect the server must agree to COM-PORT-OPTION; at every configure the speed, 7N1
//   and no flow control are sent again; the first time their answers are waited for a moment.
// - DTR/RTS go out as SET-CONTROL; CTS is what the server's modem-state notices last said (see
//   rfc2217_client.h for servers without modem lines). Notices may come up to cts_notice_delay
//   late (ser2net, run as ser2net -c FILE, polls the lines), so a CTS wait allows that much more.
// - A server that stops talking is found out: after probe_after of silence the speed in use is
//   asked for, which every server answers; no answer within probe_answer and the connection
//   counts as gone, as a pulled adapter does.
// - Everything from the network is bounded: at most INBOUND_LIMIT received bytes are held, the
//   rest waits in the connection (TCP holds the server back); output beyond OUTBOUND_LIMIT waits
//   for room.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/serial_port.h"
#include "network/net_connection.h"
#include "network/rfc2217_client.h"

namespace talveros {

struct NetworkPortLimits {
  Millis connect{5000};
  Millis negotiation{3000};      // the server's answer to WILL COM-PORT-OPTION
  Millis settings{1000};         // the first answers to the line settings
  Millis probe_after{1000};      // silence before the server is asked for a sign of life
  Millis probe_answer{1500};     // how long that answer may take
  Millis send{3000};             // output the connection takes nothing of
  Millis cts_notice_delay{1000}; // how late a CTS change may be told
};

inline constexpr size_t INBOUND_LIMIT = 4096;
inline constexpr size_t OUTBOUND_LIMIT = 16384;

// HOST and PORT of a name rfc2217://HOST:PORT (scheme in any case; HOST may be [v6]; PORT
// 1..65535); nullopt for anything else.
struct NetworkAddress {
  std::string host;
  std::string port;
};
std::optional<NetworkAddress> parse_network_port_name(std::string_view name);
// Whether the name is meant as a network port (starts with the scheme), well formed or not.
bool is_network_port_name(std::string_view name);
// Empty when the name is a usable network port name, else the reason (German).
std::string network_port_name_problem(const std::string& name);

// Connects; nullptr with *reason (German, for the message line) when that fails.
std::unique_ptr<SerialPort> open_network_port(const std::string& name, const NetConnector& connect,
                                              const NetworkPortLimits& limits, std::string* reason);

// The opener of a run: names that are network ports connect, all others go to the device opener.
// name_of gives the name a com_port stands for (the --com1 value, the COM1 entry's link text);
// empty or a device name: the device opener decides.
class PortOpener final : public SerialOpener {
 public:
  using NameOf = std::function<std::string(int com_port)>;
  PortOpener(std::unique_ptr<SerialOpener> devices, NameOf name_of, NetConnector connect,
             NetworkPortLimits limits = {});
  std::unique_ptr<SerialPort> open(int com_port, std::string* reason) override;

 private:
  std::unique_ptr<SerialOpener> devices_;
  NameOf name_of_;
  NetConnector connect_;
  NetworkPortLimits limits_;
};

}  // namespace talveros
