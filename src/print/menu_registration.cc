/*
 * Fills the print menu's slots in the display and key handler tables.
 */
#include "app/main_loop.h"
#include "print/print_menu.h"

namespace talveros {

void register_print_menus() {
  menu_display_handlers[MENU_PRINT] = print_display;
  menu_key_handlers[MENU_PRINT] = print_key;
}

}  // namespace talveros
