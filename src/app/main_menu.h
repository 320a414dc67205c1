// The main menu (ids 0 and 1): the hub every other menu leads back to, and the only way out.
#pragma once

#include "app/menu_screen.h"
#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

extern const MenuScreen MAIN_MENU_SCREEN;

void main_menu_display(ParamBlock& p);
void main_menu_key(KeyCode key, ParamBlock& p);

}  // namespace talveros
