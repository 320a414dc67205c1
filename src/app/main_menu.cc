/*
 * Paints the main menu and turns one key press into the next menu id. The digits and A only set
 * next_menu; the switch to that menu happens outside these handlers. ESC asks before quitting, and
 * an unknown key beeps and stays here.
 */
#include "app/main_menu.h"

#include "app/app_state.h"
#include "app/help_pages.h"
#include "app/main_loop.h"
#include "app/menu_ids.h"
#include "app/screen.h"

namespace talveros {

const MenuScreen MAIN_MENU_SCREEN = {
    11,
    {"HAUPTMENUE",
     "ESC = Programm beenden",
     "  1 = Remote-Control VANDO FENK",
     "  2 = Intel-Hex-Datei lesen/schreiben",
     "  3 = Hex-Datei Motorola S-Format lesen/schreiben",
     "  4 = Binaerdatei lesen/schreiben",
     "  5 = Puffer loeschen",
     "  6 = Puffer editieren",
     "  7 = Puffer-Bitmanipulation",
     "  8 = Parameter aendern",
     "  9 = Puffer senden/empfangen, (PC <--> FENK (Port2))",
     "  A = Drucken"}};

namespace {

// Only J or j quits; every other key, a second ESC included, repaints the menu and the program
// goes on.
void confirm_quit(ParamBlock& p) {
  show_message("Wollen Sie das Programm beenden (J/N) ?");
  KeyCode key = read_key();
  if (key == 'J' || key == 'j') {
    // The end-to-end test sees this way out as exit code 255, the low byte of -1.
    quit_requested = -1;
    next_menu = MENU_MAIN;
  } else {
    main_menu_display(p);
  }
  show_message("");
}

}  // namespace

void main_menu_display(ParamBlock& p) {
  paint_menu(MAIN_MENU_SCREEN);
  paint_buffer_status(p);
  paint_prompt();
}

void main_menu_key(KeyCode key, ParamBlock& p) {
  hide_cursor();
  show_message("");
  switch (key) {
    case '1': next_menu = MENU_REMOTE; break;
    case '2': next_menu = MENU_INTEL; break;
    case '3': next_menu = MENU_SREC; break;
    case '4': next_menu = MENU_BINARY; break;
    case '5': next_menu = MENU_CLEAR; break;
    case '6': next_menu = MENU_EDIT; break;
    case '7': next_menu = MENU_BITOPS; break;
    case '8': next_menu = MENU_PARAMS; break;
    case '9': next_menu = MENU_TRANSFER; break;
    case 'A':
    case 'a': next_menu = MENU_PRINT; break;
    case KEY_ESC: confirm_quit(p); break;
    case '?':
      show_help_sequence({1, 31, 32}, p);
      paint_menu(MAIN_MENU_SCREEN);
      break;
    default:
      beep(p);
      next_menu = MENU_MAIN;
      break;
  }
  paint_prompt();
}

// Both ids get the same pair of handlers, so either one shows this menu. Must run after
// register_all_menus() has emptied the tables, or these entries would be lost.
void register_app_menus() {
  menu_display_handlers[MENU_START] = main_menu_display;
  menu_key_handlers[MENU_START] = main_menu_key;
  menu_display_handlers[MENU_MAIN] = main_menu_display;
  menu_key_handlers[MENU_MAIN] = main_menu_key;
}

}  // namespace talveros
