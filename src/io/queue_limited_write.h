// The write of an operating system's serial port. A pty or a virtual port takes the bytes as fast
// as the driver does. A real UART gets them one at a time, each once the driver's output queue is
// down to MAX_QUEUED_OUTPUT: the driver itself does no flow control, and so a CTS drop stops the
// flow within a few characters. The ports give the driver's two calls; the policy is this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "io/serial_port.h"

namespace talveros {

inline constexpr size_t MAX_QUEUED_OUTPUT = 4;

// The driver end of a port's write.
class DriverOutput {
 public:
  virtual ~DriverOutput() = default;

  struct QueueLook {
    std::optional<size_t> queued;     // bytes still to go out; none when the driver cannot tell
    std::optional<PortWrite> failed;  // asking failed in a way that ends the write
  };
  virtual QueueLook look_at_queue() = 0;

  // Hands at most n bytes to the driver, waiting until deadline at the most for room; what it
  // took goes to *moved. WRITTEN when the write may go on (even with nothing taken yet), BLOCKED
  // when no room came in time, BROKEN when the device is gone.
  virtual PortWrite hand_over(const uint8_t* data, size_t n, SerialClock::time_point deadline, size_t* moved) = 0;
};

// What SerialPort::write does on a port whose driver is out: limit_queue for a real UART (one
// with modem lines). *taken (when given) tells how many bytes went in.
PortWrite write_queue_limited(DriverOutput& driver, bool limit_queue, const uint8_t* data, size_t n, Millis limit,
                              size_t* taken);

}  // namespace talveros
