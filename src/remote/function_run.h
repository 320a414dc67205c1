// Running the function the FENK has selected: "N", "N", then "X", whose reply comes only when the
// function has finished; on anything but success the error report is fetched and reported.
#pragma once

#include "model/param_block.h"
#include "remote/function_steps.h"

namespace talveros {

// Runs the function. Success: remote_notice -1 when it held 0, and next_menu MENU_REMOTE after
// the automatic identification, MENU_SUM_RESULT otherwise. A chip failure: remote_notice 1.
// Other failures: their message. A time-out (or ESC while the FENK is busy): LINE_BREAK.
void function_run(ParamBlock& p);

}  // namespace talveros
