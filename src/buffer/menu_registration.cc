/*
 * Enters a display and a key function for each of four buffer menus into the global handler
 * tables, indexed by menu id; this has to happen before those entries are looked up.
 */
#include "app/main_loop.h"
#include "buffer/bitops_menu.h"
#include "buffer/buffer_clear_menu.h"
#include "buffer/buffer_editor.h"
#include "buffer/buffer_params_menu.h"

namespace talveros {

void register_buffer_menus() {
  menu_display_handlers[MENU_CLEAR] = buffer_clear_display;
  menu_key_handlers[MENU_CLEAR] = buffer_clear_key;
  menu_display_handlers[MENU_EDIT] = edit_display;
  menu_key_handlers[MENU_EDIT] = edit_key;
  menu_display_handlers[MENU_BITOPS] = bitops_display;
  menu_key_handlers[MENU_BITOPS] = bitops_key;
  menu_display_handlers[MENU_PARAMS] = buffer_params_display;
  menu_key_handlers[MENU_PARAMS] = buffer_params_key;
}

}  // namespace talveros
