// Menu 8: the PC buffer to and from Intel-Hex files.
#pragma once

#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

void intel_display(ParamBlock& pb);
void intel_key(KeyCode key, ParamBlock& pb);
void read_intel_hex(ParamBlock& pb);
void write_intel_hex(ParamBlock& pb);

}  // namespace talveros
