// Menu 22: sends a PC buffer range to the FENK RAM and receives a FENK RAM range into the PC
// buffer. PC-side addresses are checked here against buffer_size; device-side addresses are
// checked by the FENK, which rejects what lies beyond its RAM.
#pragma once

#include "model/param_block.h"
#include "screen/menu_screen.h"

namespace talveros {

struct Menu;
extern const Menu transfer_menu;

extern const MenuScreen transfer_screen;

// The transfers of keys 1 and 6 once "X" has gone out, with their messages and progress. The
// transfer itself leaves line_state as the menu goes on with it (LINE_BREAK only when the port
// failed); these only report.
void run_transfer_send(ParamBlock& p);
void run_transfer_receive(ParamBlock& p);

}  // namespace talveros
