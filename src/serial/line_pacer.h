// Output at the line rate for ports that take any amount at once (a pty, a virtual port): the
// bytes are handed over no faster than the line would carry them (io/char_time.h), so
// that what the FENK answers to a byte arrives while the PC is still sending, and the end of a
// send is the moment the FENK has had its last byte.
#pragma once

#include <chrono>
#include <cstddef>

#include "io/char_time.h"

namespace talveros {

class LinePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // How far the output may run ahead of the line: a record goes out in one piece once the
  // characters before it are this close to having left.
  static constexpr std::chrono::milliseconds AHEAD{5};

  void set_rate(int baud);
  std::chrono::nanoseconds char_time() const { return char_time_; }

  // How long to wait at now before more may be handed over (zero: at once).
  std::chrono::nanoseconds wait_before_write(Clock::time_point now) const;
  // n characters were handed over at now.
  void written(size_t n, Clock::time_point now);
  // When the line has carried everything handed over so far.
  Clock::time_point line_free_at() const { return free_at_; }

 private:
  std::chrono::nanoseconds char_time_ = talveros::char_time(19200);
  Clock::time_point free_at_{};
};

}  // namespace talveros
