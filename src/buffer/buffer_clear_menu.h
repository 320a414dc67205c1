// Menu 3: presets the working range of the PC buffer with 00H or FFH.
#pragma once

#include "app/menu_screen.h"
#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

extern const MenuScreen BUFFER_CLEAR_SCREEN;

void buffer_clear_display(ParamBlock& p);
void buffer_clear_key(KeyCode key, ParamBlock& p);

}  // namespace talveros
