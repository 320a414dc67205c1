// When a function run's answer is due, for a driver of FenkCore with a clock (fenk-sim's event
// loop on the real clock, FenkLink on the in-memory line's): the run begins with the bytes that
// start it and answers run_time() later, or at once when START/STOP broke it off.
#pragma once

#include <optional>

#include "fenk_core.h"

namespace fenk {

template <class TimePoint>
class RunTimer {
 public:
  // After bytes went into the core: a run they started gets its due time.
  void after_input(const FenkCore& core, TimePoint now) {
    if (core.run_in_progress() && !due_) due_ = now + core.run_time();
  }
  // Releases the run's answer into the core's output once it is due; true if it did.
  bool release_if_due(FenkCore& core, TimePoint now) {
    if (due_ && !core.run_in_progress()) due_.reset();  // broken off: its answer went out already
    if (!due_ || now < *due_) return false;
    due_.reset();
    core.finish_run();
    return true;
  }
  // When the running function answers, if one runs.
  const std::optional<TimePoint>& due() const { return due_; }

 private:
  std::optional<TimePoint> due_;
};

}  // namespace fenk
