// What the serial ports of every system hold to (the output queue's limit is the link layer's
// write policy, io/queue_limited_write.h).
#pragma once

#include <cstddef>

namespace talveros {

// The most bytes one read takes from the driver.
inline constexpr size_t RECEIVE_CHUNK = 1024;

}  // namespace talveros
