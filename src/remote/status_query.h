// The FENK's status as the remote menus show it: the status query (function letter, status block,
// split capability), the chip-status painter and the checksum result.
#pragma once

#include "model/param_block.h"

namespace talveros {

// The letter as a short command, then the status block (window 0-68) and the split capability
// (window 0-5); stops at the first step that leaves line_state other than LINE_OK. Afterwards
// response holds the status block except indices 0-5 (index 2: the split capability).
void status_query(ParamBlock& p, char letter);
// Chip type (bold, row 23 column 22) and "start - end" (row 24) from the status block.
void paint_chip_status(const ParamBlock& p);
// Memory read of the checksum result (response 2-5).
void fetch_checksum(ParamBlock& p);
// "Additive  Summe =" or "Zyklische Summe =" on the message line, the sum in bold at column 22.
void show_checksum(const ParamBlock& p);

}  // namespace talveros
