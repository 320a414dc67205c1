// Menu 5: raw bytes between a file and the working range of the PC buffer.
#pragma once

#include "model/param_block.h"

namespace talveros {

struct Menu;
extern const Menu binary_menu;

void read_binary(ParamBlock& pb);
void write_binary(ParamBlock& pb);

}  // namespace talveros
