// The chip status as the FENK reports it after a function letter: the status block and the split
// capability, and the painter of the chip type and its address range in the status field.
#pragma once

#include "app/param_block.h"

namespace talveros {

// The letter as a short command, then the status block and the split capability. Afterwards
// response holds the status block, except indices 0 to 5 (the capability read; index 2 the
// capability). Stops at the first time-out.
void status_query(ParamBlock& p, char letter);
// Row 23: the chip type name; row 24: chip start " - " chip end; in bold from column 22.
void paint_chip_status(ParamBlock& p);

}  // namespace talveros
