// What the serial ports of every system hold to.
#pragma once

#include <cstddef>

namespace talveros {

// The driver's output queue is kept this short on a real UART, so that a CTS drop stops the flow
// within a few characters although the driver itself does no flow control.
inline constexpr int MAX_QUEUED_OUTPUT = 4;
// The most bytes one read takes from the driver.
inline constexpr size_t RECEIVE_CHUNK = 1024;

}  // namespace talveros
