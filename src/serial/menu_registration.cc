/*
 * Enters the transfer menu's display and key functions in the handler tables.
 */
#include "app/main_loop.h"
#include "serial/transfer_menu.h"

namespace talveros {

void register_serial_menus() {
  menu_display_handlers[MENU_TRANSFER] = transfer_display;
  menu_key_handlers[MENU_TRANSFER] = transfer_key;
}

}  // namespace talveros
