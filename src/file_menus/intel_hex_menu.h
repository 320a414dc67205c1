// Menu 8: the PC buffer to and from Intel-Hex files.
#pragma once

#include "model/param_block.h"

namespace talveros {

struct Menu;
extern const Menu intel_hex_menu;

void read_intel_hex(ParamBlock& pb);
void write_intel_hex(ParamBlock& pb);

}  // namespace talveros
