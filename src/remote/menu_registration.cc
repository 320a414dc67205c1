#include "app/main_loop.h"
#include "remote/remote_menu.h"

namespace talveros {

// Menus 11-21, 23-25 and 27-30 keep their placeholders until they are built.
void register_remote_menus() {
  menu_display_handlers[MENU_REMOTE] = remote_menu_display;
  menu_key_handlers[MENU_REMOTE] = remote_menu_key;
  menu_display_handlers[MENU_SUM_RESULT] = result_menu_display;
  menu_key_handlers[MENU_SUM_RESULT] = result_menu_key;
}

}  // namespace talveros
