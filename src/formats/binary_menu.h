// Menu 5: raw bytes between a file and the working range of the PC buffer.
#pragma once

#include "app/param_block.h"

namespace talveros {

void read_binary(ParamBlock& pb);
void write_binary(ParamBlock& pb);

}  // namespace talveros
