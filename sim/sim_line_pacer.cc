#include "sim_line_pacer.h"

#include <algorithm>
#include <cstdint>

#include "io/char_time.h"

namespace fenk {
namespace {

// A late wake-up of up to this many character times is not a pause on the line.
constexpr int QUIET_CHARS = 4;

}  // namespace

SimLinePacer::SimLinePacer(int baud)
    : char_time_(baud > 0 ? talveros::char_time(baud) : std::chrono::nanoseconds(0)) {}

void SimLinePacer::output_starts(Clock::time_point now) { next_out_ = std::max(next_out_, now); }

size_t SimLinePacer::output_allowed(Clock::time_point now) const {
  if (!paced()) return SIZE_MAX;
  return now >= next_out_ ? static_cast<size_t>((now - next_out_) / char_time_) + 1 : 0;
}

void SimLinePacer::input_shows_up(Clock::time_point now) {
  if (paced() && !input_waiting_ && next_in_ + char_time_ * QUIET_CHARS < now) next_in_ = now + char_time_;
  input_waiting_ = true;
}

size_t SimLinePacer::input_allowed(Clock::time_point now) const {
  if (!paced()) return SIZE_MAX;
  return now >= next_in_ ? static_cast<size_t>((now - next_in_) / char_time_) + 1 : 0;
}

}  // namespace fenk
