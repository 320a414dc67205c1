// The start of remote control and the refresh of the FENK's status, without the screen: the chip
// list and user list read once per run (the user list again after a type was stored in it), then
// the status query the remote-control menu shows. The remote-control menu and the runs without
// the screen both enter remote control through here.
#pragma once

#include "model/param_block.h"

namespace talveros {

// True while the chip list and user list of this run still have to be read.
bool remote_lists_pending();
// The lists where needed, then the refresh ("C" with the status block, "L", "X"). False when the
// link broke or a list came without its end mark (line_state is then LINE_BREAK).
bool enter_remote_control(ParamBlock& p);

}  // namespace talveros
