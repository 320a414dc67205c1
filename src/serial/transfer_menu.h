// Menu 22: sends a PC buffer range to the FENK RAM and receives a FENK RAM range into the PC
// buffer. PC-side addresses are checked here against buffer_size; device-side addresses are
// checked by the FENK, which rejects what lies beyond its RAM.
#pragma once

#include "app/menu_screen.h"
#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

extern const MenuScreen transfer_screen;

void transfer_display(ParamBlock& p);
void transfer_key(KeyCode key, ParamBlock& p);

}  // namespace talveros
