#include <gtest/gtest.h>

#include "frame/menu_table.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"

namespace talveros {
namespace {

bool is_menu(int id) { return id >= 0 && id < MENU_COUNT; }

// A line of the table that names another menu's description would show that menu under this id,
// and its keys would run with next_menu set to the other one: each description says which id it
// serves. The start is the main menu, shown once before the loop switches to MENU_MAIN.
TEST(MenuTable, EachIdHasTheMenuThatNamesIt) {
  for (const MenuTableLine& line : menu_table()) {
    int expected = line.id == MENU_START ? MENU_MAIN : line.id;
    EXPECT_EQ(line.menu.id, expected) << line.name;
  }
}

// Where ESC and the keys lead must be menus of the table: the loop indexes its handler tables
// with them.
TEST(MenuTable, EscAndEveryKeyLeadToAMenu) {
  for (const MenuTableLine& line : menu_table()) {
    EXPECT_TRUE(is_menu(line.menu.parent)) << line.name << " ESC: " << line.menu.parent;
    for (const MenuKey& key : line.menu.keys)
      EXPECT_TRUE(key.leads_to == -1 || is_menu(key.leads_to)) << line.name << " key " << key.key;
  }
}

}  // namespace
}  // namespace talveros
