// A menu that shows its title and goes back to its parent on ESC. The subsystems replace these
// with their own handlers when they register.
#pragma once

#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

void placeholder_display(ParamBlock& p);
void placeholder_key(KeyCode key, ParamBlock& p);

// The title of a menu id as the menu tables give it (empty for the title-less ids).
const char* menu_title(int id);
// The menu ESC leads back to: the remote-control menu for its sub-menus, else the main menu.
int parent_menu(int id);

}  // namespace talveros
