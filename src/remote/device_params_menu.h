// Menu 23: the FENK's three device parameters (insertion test, automatic type identification,
// Vcc limit test), read on entry and written back with the 'L' line after every change.
#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

struct Menu;
extern const Menu device_params_menu;

// The 'L' line from the three values as the FENK holds them. A value above 9 is carried as '9'
// so the line holds only digits.
void build_device_params_line(ParamBlock& p, uint8_t insertion, uint8_t identification,
                              uint8_t vcc);
// The next Vcc digit for key '3': 0 -> 1 -> 2 -> 3 -> 0; a digit above 3 comes back to 0.
char next_vcc_digit(char digit);
// The value texts at column 37 of rows 6-8 from the line.
void paint_device_params(ParamBlock& p);

}  // namespace talveros
