// How long one character takes on the FENK's line: 7N1 is a start bit, seven data bits and a stop
// bit. The one place this is worked out: the link's output pacing, fenk-sim's line and the
// in-memory line of the tests all go by it.
#pragma once

#include <chrono>
#include <cstdint>

namespace talveros {

inline constexpr int64_t BITS_PER_CHAR = 9;

// At baud bit/s (more than 0).
constexpr std::chrono::nanoseconds char_time(int baud) {
  return std::chrono::nanoseconds(BITS_PER_CHAR * 1'000'000'000LL / baud);
}

}  // namespace talveros
