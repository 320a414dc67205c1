#include <gtest/gtest.h>

#include "app/main_loop.h"

namespace talveros {
namespace {

// Every menu id the loop can switch to needs both handlers; a gap would crash on the switch.
TEST(MenuTable, EveryMenuHasBothHandlers) {
  register_all_menus();
  for (int id = 0; id < MENU_COUNT; ++id) {
    EXPECT_NE(menu_display_handlers[id], nullptr) << "menu " << id;
    EXPECT_NE(menu_key_handlers[id], nullptr) << "menu " << id;
  }
}

}  // namespace
}  // namespace talveros
