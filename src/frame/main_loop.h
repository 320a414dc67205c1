// The menu state machine: two tables of handlers indexed by menu id. A handler changes menus only
// by writing next_menu; the loop paints the new menu once and hands it every key from then on.
#pragma once

#include "io/key_codes.h"
#include "model/param_block.h"
#include "screen/menu_ids.h"

namespace talveros {

using DisplayHandler = void (*)(ParamBlock&);
using KeyHandler = void (*)(KeyCode, ParamBlock&);

extern DisplayHandler menu_display_handlers[MENU_COUNT];
extern KeyHandler menu_key_handlers[MENU_COUNT];

// Fills both tables: every menu of the list of menu ids with the handlers of its description.
void register_all_menus();

// Sets current_menu 0, next_menu 1, quit_requested 0 and runs until quit_requested is set.
void run_main_loop(ParamBlock& p);
// The passes of the loop from the menu state as it stands (tests enter a menu this way).
void run_menu_passes(ParamBlock& p);

}  // namespace talveros
