// The buffer send: xfer_send_start..xfer_send_end of the PcBuffer as Intel-hex records to the
// FENK RAM from xfer_dev_start on, after the input line and "X" have been accepted. It paints
// nothing: the progress address goes to progress, a key is looked for at keys, and the way the
// send ended is returned for the caller to report. The verdict is given once: the outcome, with
// line_state left at line_state_after(outcome) for the menu loop (callers do not set it again).
#pragma once

#include <cstdint>

#include "formats/progress.h"
#include "io/key_watch.h"
#include "model/param_block.h"

namespace talveros {

enum class SendOutcome {
  DONE,         // every record and the end record went out, and the FENK has had them
  STOPPED,      // a key at a line end, or no CTS: the end record went out
  INTERRUPTED,  // the FENK sent something (its '!'): no end record
  LINE_BROKEN,  // the port failed
};

// The line_state a send leaves behind for each outcome.
int16_t line_state_after(SendOutcome outcome);

// The FENK's moment to switch over after "X" before the first record arrives.
void transfer_start_pause();
SendOutcome transfer_send(ParamBlock& p, const Progress& progress, KeyWatch& keys);

}  // namespace talveros
