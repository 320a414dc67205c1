// The buffer send: xfer_send_start..xfer_send_end of the PcBuffer as Intel-hex records to the
// FENK RAM from xfer_dev_start on, after the input line and "X" have been accepted. The outcome
// is one message and line_state (LINE_BREAK only when the port itself failed).
#pragma once

#include "app/param_block.h"

namespace talveros {

// The FENK's moment to switch over after "X" before the first record arrives.
void transfer_start_pause();
void transfer_send(ParamBlock& p);

}  // namespace talveros
