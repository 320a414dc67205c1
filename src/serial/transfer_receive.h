// The buffer receive: the Intel-hex records the FENK sends after the output line and "X" are
// stored in the PcBuffer at the addresses they carry, until the FENK's end mark '*' or its '!'.
// Bytes addressed at or beyond the buffer are not stored. It paints nothing: the progress address
// goes to progress, a key (which ends a receive whose FENK has fallen silent) is looked for at
// keys, and the way the receive ended is returned for the caller to report. The verdict is given
// once: the outcome, with line_state left at line_state_after(outcome.end) for the menu loop
// (callers do not set it again).
#pragma once

#include <cstdint>

#include "formats/progress.h"
#include "io/key_watch.h"
#include "model/param_block.h"

namespace talveros {

enum class ReceiveEnd {
  COMPLETE,      // the FENK's end mark came
  DEVICE_ABORT,  // its '!'
  BAD_DATA,      // a character that is no upper-case hex digit, or an unknown record type
  KEY,           // a key ended the wait for a FENK that had fallen silent
  LINE_BROKEN,   // the port failed, or the FENK stayed silent beyond any reason
};

struct ReceiveOutcome {
  ReceiveEnd end = ReceiveEnd::LINE_BROKEN;
  bool sum_error = false;      // a record's checksum did not come out 0 (reception went on)
  bool beyond_buffer = false;  // bytes addressed at or beyond the buffer were not stored
};

// The line_state a receive leaves behind for each way it ended.
int16_t line_state_after(ReceiveEnd end);

ReceiveOutcome transfer_receive(ParamBlock& p, const Progress& progress, KeyWatch& keys);

}  // namespace talveros
