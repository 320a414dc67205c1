// Menu 5: raw bytes between a file and the working range of the PC buffer.
#pragma once

#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

void binary_display(ParamBlock& pb);
void binary_key(KeyCode key, ParamBlock& pb);
void read_binary(ParamBlock& pb);
void write_binary(ParamBlock& pb);

}  // namespace talveros
