// The box beside the menu lines that shows the data and addresses where a function failed on the
// chip: one line (chip) or two lines (RAM, chip), read from the FENK after the error report.
#pragma once

#include "model/param_block.h"

namespace talveros {

// Reads the details from the FENK and shows them in the box. Stops on a time-out.
void show_error_details(ParamBlock& p);
// Paints the box and the details already in response (indices 2 to 27).
void paint_error_details(const ParamBlock& p);
// Blanks the box and restores the frame characters it covered.
void clear_error_details();

}  // namespace talveros
