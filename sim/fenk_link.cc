/*
 * Joins the FENK core to the in-memory line, ending a run once the line's clock reaches its due
 * time.
 */
#include "fenk_link.h"

namespace fenk {

FenkLink::FenkLink(FenkOptions options) : core_(std::move(options)), opener_(line_) { line_.attach(this); }

FenkLink::~FenkLink() { line_.attach(nullptr); }

void FenkLink::on_byte(uint8_t byte) {
  core_.receive(byte);
  // The first byte that finds a run in progress fixes its due time; later bytes must not postpone
  // it.
  if (core_.run_in_progress() && !run_due_set_) {
    run_due_set_ = true;
    run_due_ = line_.now() + core_.run_time();
  }
  if (core_.has_output()) line_.send_to_pc(core_.take_output());
}

void FenkLink::on_time(talveros::SerialClock::time_point now) {
  if (run_due_set_ && (now >= run_due_ || !core_.run_in_progress())) {
    run_due_set_ = false;
    core_.finish_run();
  }
  if (core_.has_output()) line_.send_to_pc(core_.take_output());
}

}  // namespace fenk
