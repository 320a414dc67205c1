// Menu 6: the PC buffer to and from Motorola S-record files.
#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

struct Menu;
extern const Menu srecord_menu;

void read_srecord(ParamBlock& pb);
// kind 1, 2 or 3 (S1, S2, S3); first_address is the file address of the byte at buf_start.
void write_srecord(ParamBlock& pb, int kind, uint32_t first_address);

}  // namespace talveros
