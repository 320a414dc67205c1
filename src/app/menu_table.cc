#include "app/main_loop.h"
#include "app/placeholder_menu.h"

namespace talveros {

void register_all_menus() {
  for (int id = 0; id < MENU_COUNT; ++id) {
    menu_display_handlers[id] = placeholder_display;
    menu_key_handlers[id] = placeholder_key;
  }
  register_app_menus();
  register_buffer_menus();
  register_format_menus();
  register_serial_menus();
  register_remote_menus();
  register_print_menus();
}

}  // namespace talveros
