// Choosing the chip type the FENK works on: from the full list (menu 11, then manufacturer 27 and
// type 28), from the user list (menu 12), or by the FENK's automatic identification.
#pragma once

#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

void type_all_menu_display(ParamBlock& p);
void type_all_menu_key(KeyCode key, ParamBlock& p);
void type_user_menu_display(ParamBlock& p);
void type_user_menu_key(KeyCode key, ParamBlock& p);
void manufacturer_menu_display(ParamBlock& p);
void manufacturer_menu_key(KeyCode key, ParamBlock& p);
void type_menu_display(ParamBlock& p);
void type_menu_key(KeyCode key, ParamBlock& p);

}  // namespace talveros
