#include "frame/main_loop.h"

#include "frame/posted_notice.h"
#include "model/app_state.h"
#include "screen/screen.h"
#include "serial/uart.h"

namespace talveros {

DisplayHandler menu_display_handlers[MENU_COUNT];
KeyHandler menu_key_handlers[MENU_COUNT];

void run_main_loop(ParamBlock& p) {
  current_menu = MENU_START;
  next_menu = MENU_MAIN;
  quit_requested = 0;
  run_menu_passes(p);
}

void run_menu_passes(ParamBlock& p) {
  bool break_shown = false;
  do {
    if (next_menu < 0 || next_menu >= MENU_COUNT) next_menu = MENU_MAIN;
    if (next_menu != current_menu) {
      current_menu = next_menu;
      menu_display_handlers[current_menu](p);
      // A display handler that asks for another menu at once (the remote-control menu's notice
      // -4, or a broken connection sending the user to the main menu) gets it painted before
      // anything else happens, so that a line-break message lands on the main menu's screen.
      // No key is read meanwhile, and a notice left over while the main menu is current cannot
      // stop the key reading.
      if (next_menu != current_menu) continue;
    }
    if (line_state == LINE_BREAK) {
      // When the port itself failed (cannot be opened, device gone), the reason follows once.
      std::string detail = take_line_break_detail();
      show_message(std::string("REMOTE CONTROL unterbrochen !") + (detail.empty() ? std::string(30, ' ') : "  " + detail));
      paint_prompt();
      line_state = LINE_OK;
      break_shown = true;
    } else {
      // A notice (the trace file that cannot be written) waits while a break message is to be read.
      if (!break_shown) show_posted_notice();
      break_shown = false;
      KeyCode key = read_key();
      menu_key_handlers[current_menu](key, p);
    }
  } while (quit_requested == 0);
}

}  // namespace talveros
