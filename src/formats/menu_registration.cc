/*
 * Enters the display and key functions of the three format menus in the handler tables, where the
 * menu id selects the slot.
 */
#include "app/main_loop.h"
#include "formats/binary_menu.h"
#include "formats/intel_hex_menu.h"
#include "formats/srecord_menu.h"

namespace talveros {

void register_format_menus() {
  menu_display_handlers[MENU_BINARY] = binary_display;
  menu_key_handlers[MENU_BINARY] = binary_key;
  menu_display_handlers[MENU_SREC] = srec_display;
  menu_key_handlers[MENU_SREC] = srec_key;
  menu_display_handlers[MENU_INTEL] = intel_display;
  menu_key_handlers[MENU_INTEL] = intel_key;
}

}  // namespace talveros
