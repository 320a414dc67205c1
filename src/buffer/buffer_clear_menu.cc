#include "buffer/buffer_clear_menu.h"

#include "app/app_state.h"
#include "app/help_pages.h"
#include "app/menu_ids.h"
#include "app/pc_buffer.h"
#include "app/screen.h"

namespace talveros {

const MenuScreen BUFFER_CLEAR_SCREEN = {
    3, {"Puffer loeschen", "ESC = Hauptmenue", "  1 = Vorbesetzen mit 00H", "  2 = Vorbesetzen mit FFH"}};

void buffer_clear_display(ParamBlock& p) {
  paint_menu(BUFFER_CLEAR_SCREEN);
  show_message("");
  paint_buffer_status(p);
  paint_prompt();
}

void buffer_clear_key(KeyCode key, ParamBlock& p) {
  hide_cursor();
  show_message("");
  next_menu = MENU_CLEAR;
  switch (key) {
    case '1':
    case '2':
      // fill_range keeps to the part of the working range that lies inside the buffer.
      fill_range(p, key == '1' ? 0x00 : 0xFF);
      show_message("Puffer initialisiert.");
      break;
    case KEY_ESC:
      show_message("");
      next_menu = MENU_MAIN;
      break;
    case '?':
      show_help_sequence({3}, p);
      paint_menu(BUFFER_CLEAR_SCREEN);
      break;
    default:
      beep(p);
      show_message("");
      break;
  }
  paint_prompt();
}

}  // namespace talveros
