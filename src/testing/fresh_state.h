// The program-wide state a test case starts from, whatever the cases before it in the same process
// left behind: the state words at their start values, the serial link without a port, a break
// reason, output pacing or a stuck mark. What a fixture wires into the link (opener, keys, trace)
// stays; each fixture wires its own.
#pragma once

#include "model/app_state.h"
#include "serial/serial_link.h"

namespace talveros::testing {

inline void start_from_fresh_state() {
  reset_state_words();
  serial_link().reset();
}

}  // namespace talveros::testing
