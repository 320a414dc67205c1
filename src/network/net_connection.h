// A TCP connection as the network serial port (network_port.h) uses it: bytes out, bytes in
// without waiting, and one wait that also watches the keys. Each platform gives the connector
// (platform/net_connector.h); tests hand in their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "io/serial_port.h"

namespace talveros {

enum class NetFailure { NONE, UNKNOWN_HOST, REFUSED, UNREACHABLE, TIMED_OUT, OTHER };

class NetConnection {
 public:
  virtual ~NetConnection() = default;
  // Hands over what the connection takes now, without waiting: the count, or -1 when it failed.
  virtual long send_some(const uint8_t* data, size_t n) = 0;
  // What has arrived, at most cap bytes, without waiting: the count, 0 when nothing is there,
  // -1 when the peer closed or the connection failed.
  virtual long receive_some(uint8_t* buf, size_t cap) = 0;
  // Waits at most limit until something can be read (when for_input), there is room to send
  // (when for_output), wake is signalled (when given). READY, WOKEN, TIMED_OUT or BROKEN.
  virtual PortWait wait(Millis limit, bool for_input, bool for_output, WakeSource* wake) = 0;
};

// Connects to host:port within limit; nullptr with *failure set when it cannot.
using NetConnector =
    std::function<std::unique_ptr<NetConnection>(const std::string& host, const std::string& port, Millis limit, NetFailure* failure)>;

}  // namespace talveros
