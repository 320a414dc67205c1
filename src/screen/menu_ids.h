// The menus of the main loop by number. Each menu's description (a Menu, defined in the menu's
// own file) names the id it serves; the frame's menu table puts every description under its id,
// so a new menu is its file, a number here and a line there.
#pragma once

#include <cstdint>

namespace talveros {

enum MenuId : int16_t {
  MENU_START = 0,
  MENU_MAIN = 1,
  MENU_PRINT = 2,
  MENU_CLEAR = 3,
  MENU_EDIT = 4,
  MENU_BINARY = 5,
  MENU_SREC = 6,
  MENU_BITOPS = 7,
  MENU_INTEL = 8,
  MENU_PARAMS = 9,
  MENU_REMOTE = 10,
  MENU_TYPE_ALL = 11,
  MENU_TYPE_USER = 12,
  MENU_USERLIST_DEF = 13,
  MENU_COPY = 14,
  MENU_BLANK = 15,
  MENU_VERIFY = 16,
  MENU_ERASE = 17,
  MENU_PROGRAM = 18,
  MENU_FILL = 19,
  MENU_ADDSUM = 20,
  MENU_CRCSUM = 21,
  MENU_TRANSFER = 22,
  MENU_DEVICE_PARAMS = 23,
  MENU_SPLIT8 = 24,
  MENU_SPLIT16 = 25,
  MENU_SUM_RESULT = 26,
  MENU_MANUFACTURER = 27,
  MENU_TYPE = 28,
  MENU_DEF_MANUFACTURER = 29,
  MENU_DEF_TYPE = 30,
};

inline constexpr int MENU_COUNT = 31;

}  // namespace talveros
