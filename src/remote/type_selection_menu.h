// Choosing the chip type the FENK works on: from the full list (menu 11, then manufacturer 27 and
// type 28), from the user list (menu 12), or by the FENK's automatic identification.
#pragma once

namespace talveros {

struct Menu;
extern const Menu type_all_menu;
extern const Menu manufacturer_menu;
extern const Menu type_menu;
extern const Menu type_user_menu;

}  // namespace talveros
