#include "fenk_link.h"

namespace fenk {

FenkLink::FenkLink(FenkOptions options) : core_(std::move(options)), opener_(line_) { line_.attach(this); }

FenkLink::~FenkLink() { line_.attach(nullptr); }

void FenkLink::on_byte(uint8_t byte) {
  core_.receive(byte);
  if (core_.has_output()) line_.send_to_pc(core_.take_output());
}

}  // namespace fenk
