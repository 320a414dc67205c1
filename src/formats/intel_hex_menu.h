// Menu 8: the PC buffer to and from Intel-Hex files.
#pragma once

#include "app/param_block.h"

namespace talveros {

void read_intel_hex(ParamBlock& pb);
void write_intel_hex(ParamBlock& pb);

}  // namespace talveros
