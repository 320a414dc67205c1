// The menu table: which menu's description serves each menu id of the main loop.
#pragma once

#include <span>

#include "screen/menu.h"
#include "screen/menu_ids.h"

namespace talveros {

struct MenuTableLine {
  MenuId id;
  const char* name;  // the id's name, for messages
  const Menu& menu;
};

// Every menu id once, in the order of the numbers.
std::span<const MenuTableLine> menu_table();

}  // namespace talveros
