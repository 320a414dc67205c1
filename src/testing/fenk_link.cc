/*
 * Hands each byte from the PC to the simulated core and sends back what the core has ready, at
 * once or later as the line's clock moves on.
 */
#include "testing/fenk_link.h"

namespace fenk {

FenkLink::FenkLink(FenkOptions options) : core_(std::move(options)), opener_(line_) { line_.attach(this); }

FenkLink::~FenkLink() { line_.attach(nullptr); }

void FenkLink::on_byte(uint8_t byte) {
  core_.receive(byte);
  run_timer_.after_input(core_, line_.now());
  if (core_.has_output()) line_.send_to_pc(core_.take_output());
}

void FenkLink::on_time(talveros::SerialClock::time_point now) {
  run_timer_.release_if_due(core_, now);
  if (core_.has_output()) line_.send_to_pc(core_.take_output());
}

}  // namespace fenk
