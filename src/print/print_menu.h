// Menu 2, "Drucken": the buffer printout, the chip list printouts and the two printer settings.
#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

struct Menu;
extern const Menu print_menu;

// A signed decimal number as typed: leading blanks and tabs skipped, an optional sign, the digits
// up to the first other character; no digits give 0. Values beyond 16 bits are cut to the limits.
int16_t parse_decimal(const char* text);

// Brings lines_per_page into 0..999 (anything else becomes 0) and paints both settings.
void paint_print_values(ParamBlock& p);

}  // namespace talveros
