// Menu 3: presets the working range of the PC buffer with 00H or FFH.
#pragma once

namespace talveros {

struct Menu;
extern const Menu buffer_clear_menu;

}  // namespace talveros
