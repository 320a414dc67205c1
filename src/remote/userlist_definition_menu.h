// Adding one chip type to the FENK's user list: menu 13 (new list or extend, group), then the
// manufacturer (29) and the type (30); the FENK stores the type on the 'D' line and "X".
#pragma once

#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

void userlist_def_menu_display(ParamBlock& p);
void userlist_def_menu_key(KeyCode key, ParamBlock& p);
void def_manufacturer_menu_display(ParamBlock& p);
void def_manufacturer_menu_key(KeyCode key, ParamBlock& p);
void def_type_menu_display(ParamBlock& p);
void def_type_menu_key(KeyCode key, ParamBlock& p);

}  // namespace talveros
