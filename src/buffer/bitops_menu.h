// Menu 7: byte operations over the working range (F2-F10) and the block COPY (F1), with the
// operator byte and the COPY operands kept in the settings record.
#pragma once

#include "app/menu_screen.h"
#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

extern const MenuScreen BITOPS_SCREEN;

void bitops_display(ParamBlock& p);
void bitops_key(KeyCode key, ParamBlock& p);

}  // namespace talveros
