// Menu 10, the remote-control menu: on its first display in a run it loads the FENK's chip list
// and user list, on every display it refreshes the chip status from the FENK; its keys lead to the
// type selections, the user list, the chip functions, the checksums and the device parameters.
// Menu 26 shows the same menu after a function without asking the FENK again, with the result on
// the message line; the next key goes to menu 10.
#pragma once

#include "screen/menu_screen.h"

namespace talveros {

struct Menu;
extern const Menu remote_menu;
extern const Menu sum_result_menu;

extern const MenuScreen REMOTE_MENU_SCREEN;

}  // namespace talveros
