// The main menu (ids 0 and 1): the hub every other menu leads back to, and the only way out.
#pragma once

namespace talveros {

struct Menu;
extern const Menu main_menu;

}  // namespace talveros
