/*
 * Empties both handler tables, then lets each subsystem enter its menus, so a repeated call leaves
 * no stale handler.
 */
#include "app/main_loop.h"

namespace talveros {

void register_all_menus() {
  for (int id = 0; id < MENU_COUNT; ++id) {
    menu_display_handlers[id] = nullptr;
    menu_key_handlers[id] = nullptr;
  }
  register_app_menus();
  register_buffer_menus();
  register_format_menus();
  register_serial_menus();
  register_remote_menus();
  register_print_menus();
}

}  // namespace talveros
