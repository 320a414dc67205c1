// When a function run's answer is due, for a driver of FenkCore with a clock (fenk-sim's event
// loop on the real clock, FenkLink on the in-memory line's): the run begins with the bytes that
// start it and answers run_time() later, or at once when START/STOP broke it off. An answer held
// back on purpose (FenkCore::answer_late) is released the same way, its delay after the command.
#pragma once

#include <algorithm>
#include <optional>

#include "fenk_core.h"

namespace fenk {

template <class TimePoint>
class RunTimer {
 public:
  // After bytes went into the core: a run they started gets its due time.
  void after_input(const FenkCore& core, TimePoint now) {
    if (core.run_in_progress() && !run_due_) run_due_ = now + core.run_time();
    if (core.late_answer_held() && !late_due_) late_due_ = now + core.late_delay();
  }
  // Releases the run's answer (or a late one) into the core's output once it is due; true if it
  // did.
  bool release_if_due(FenkCore& core, TimePoint now) {
    bool released = false;
    if (late_due_ && now >= *late_due_) {
      late_due_.reset();
      core.release_late();
      released = true;
    }
    if (run_due_ && !core.run_in_progress()) run_due_.reset();  // broken off: its answer went out already
    if (run_due_ && now >= *run_due_) {
      run_due_.reset();
      core.finish_run();
      released = true;
    }
    return released;
  }
  // When the next held answer is due, if one is held.
  std::optional<TimePoint> due() const {
    if (run_due_ && late_due_) return std::min(*run_due_, *late_due_);
    return run_due_ ? run_due_ : late_due_;
  }

 private:
  std::optional<TimePoint> run_due_;
  std::optional<TimePoint> late_due_;
};

}  // namespace fenk
