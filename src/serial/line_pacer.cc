/*
 * Books the line's time: free_at_ moves on with each write, and output waits while it lies more
 * than AHEAD in the future.
 */
#include "serial/line_pacer.h"

#include <algorithm>

#include "io/char_time.h"

namespace talveros {

void LinePacer::set_rate(int baud) {
  if (baud <= 0) baud = 19200;
  char_time_ = talveros::char_time(baud);
}

std::chrono::nanoseconds LinePacer::wait_before_write(Clock::time_point now) const {
  auto ahead = free_at_ - now;
  // 41 characters at 19200 take 19.22 ms, so the wait is 14.22 ms.
  return ahead > AHEAD ? std::chrono::duration_cast<std::chrono::nanoseconds>(ahead - AHEAD)
                       : std::chrono::nanoseconds(0);
}

void LinePacer::written(size_t n, Clock::time_point now) {
  free_at_ = std::max(free_at_, now) + char_time_ * static_cast<long long>(n);
}

}  // namespace talveros
