// Adding one chip type to the FENK's user list: menu 13 (new list or extend, group), then the
// manufacturer (29) and the type (30); the FENK stores the type on the 'D' line and "X".
#pragma once

namespace talveros {

struct Menu;
extern const Menu userlist_def_menu;
extern const Menu def_manufacturer_menu;
extern const Menu def_type_menu;

}  // namespace talveros
