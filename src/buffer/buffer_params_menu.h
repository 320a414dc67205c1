// Menu 9: the working range of the PC buffer, the two file names, the serial port and the beep.
// Every entry is corrected silently so that buf_start <= buf_end <= buffer_size - 1 holds after
// each key.
#pragma once

#include "model/param_block.h"

namespace talveros {

struct Menu;
extern const Menu buffer_params_menu;

// The eight values at column 31 of rows 5 to 11 (and the highest address at column 51 of row 6).
void paint_buffer_params_values(ParamBlock& p);

}  // namespace talveros
