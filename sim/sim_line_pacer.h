// The pace of fenk-sim's line at N bit/s: when the next character may go to the PC, and when the
// next one from the PC counts as arrived, a character time (io/char_time.h) apart. Pure
// arithmetic on time points: the event loop asks it, tests drive it with made-up times.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace fenk {

class SimLinePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // baud 0: unpaced, everything may go at once.
  explicit SimLinePacer(int baud);
  bool paced() const { return char_time_.count() > 0; }

  // The PC's direction. The output queue had nothing and has something now: a line that has been
  // idle gives no credit.
  void output_starts(Clock::time_point now);
  // How many characters may go out by now.
  size_t output_allowed(Clock::time_point now) const;
  void output_sent(size_t n) { next_out_ += char_time_ * static_cast<int64_t>(n); }
  // The PC had stopped taking output and takes it again: one character now, then the pace, no
  // burst for the time it was full.
  void output_resumes(Clock::time_point now) { next_out_ = now; }
  // When the next character is due to go out.
  Clock::time_point output_due() const { return next_out_; }

  // The FENK's direction: characters the PC wrote show up (all at once over a pty); each counts as
  // arrived only once its time on the line has passed since the one before. A quiet line gives no
  // credit: the first character after a pause arrives one character time after it shows up. A
  // busy line keeps it: while the PC's data waits untaken (since input_drained), a late wake-up
  // finds every character that has had its time on the line meanwhile.
  void input_shows_up(Clock::time_point now);
  size_t input_allowed(Clock::time_point now) const;
  void input_taken(size_t n) { next_in_ += char_time_ * static_cast<int64_t>(n); }
  // Everything the PC wrote has been taken: the line may fall quiet from here.
  void input_drained() { input_waiting_ = false; }
  // When the next character has arrived.
  Clock::time_point input_due() const { return next_in_; }

 private:
  std::chrono::nanoseconds char_time_;
  Clock::time_point next_out_{};
  Clock::time_point next_in_{};
  bool input_waiting_ = false;  // the PC's data showed up and has not all been taken yet
};

}  // namespace fenk
