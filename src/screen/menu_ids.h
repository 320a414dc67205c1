// The 31 menu states of the main loop. Each line of the list gives a menu's id, its number and the
// description of the menu (a Menu, defined in the menu's own file); the main loop's handler tables
// are filled from this list, so a new menu is its file and one line here.
#pragma once

#include <cstdint>

namespace talveros {

struct Menu;

#define TALVEROS_MENUS(MENU)                              \
  MENU(MENU_START, 0, main_menu)                          \
  MENU(MENU_MAIN, 1, main_menu)                           \
  MENU(MENU_PRINT, 2, print_menu)                         \
  MENU(MENU_CLEAR, 3, buffer_clear_menu)                  \
  MENU(MENU_EDIT, 4, editor_menu)                         \
  MENU(MENU_BINARY, 5, binary_menu)                       \
  MENU(MENU_SREC, 6, srecord_menu)                        \
  MENU(MENU_BITOPS, 7, bitops_menu)                       \
  MENU(MENU_INTEL, 8, intel_hex_menu)                     \
  MENU(MENU_PARAMS, 9, buffer_params_menu)                \
  MENU(MENU_REMOTE, 10, remote_menu)                      \
  MENU(MENU_TYPE_ALL, 11, type_all_menu)                  \
  MENU(MENU_TYPE_USER, 12, type_user_menu)                \
  MENU(MENU_USERLIST_DEF, 13, userlist_def_menu)          \
  MENU(MENU_COPY, 14, copy_menu)                          \
  MENU(MENU_BLANK, 15, blank_menu)                        \
  MENU(MENU_VERIFY, 16, verify_menu)                      \
  MENU(MENU_ERASE, 17, erase_menu)                        \
  MENU(MENU_PROGRAM, 18, program_menu)                    \
  MENU(MENU_FILL, 19, fill_menu)                          \
  MENU(MENU_ADDSUM, 20, addsum_menu)                      \
  MENU(MENU_CRCSUM, 21, crcsum_menu)                      \
  MENU(MENU_TRANSFER, 22, transfer_menu)                  \
  MENU(MENU_DEVICE_PARAMS, 23, device_params_menu)        \
  MENU(MENU_SPLIT8, 24, split8_menu)                      \
  MENU(MENU_SPLIT16, 25, split16_menu)                    \
  MENU(MENU_SUM_RESULT, 26, sum_result_menu)              \
  MENU(MENU_MANUFACTURER, 27, manufacturer_menu)          \
  MENU(MENU_TYPE, 28, type_menu)                          \
  MENU(MENU_DEF_MANUFACTURER, 29, def_manufacturer_menu)  \
  MENU(MENU_DEF_TYPE, 30, def_type_menu)

#define TALVEROS_MENU_ID(name, number, description) name = number,
enum MenuId : int16_t { TALVEROS_MENUS(TALVEROS_MENU_ID) };
#undef TALVEROS_MENU_ID

#define TALVEROS_MENU_ONE(name, number, description) +1
inline constexpr int MENU_COUNT = 0 TALVEROS_MENUS(TALVEROS_MENU_ONE);
#undef TALVEROS_MENU_ONE

#define TALVEROS_MENU_DESCRIPTION(name, number, description) extern const Menu description;
TALVEROS_MENUS(TALVEROS_MENU_DESCRIPTION)
#undef TALVEROS_MENU_DESCRIPTION

}  // namespace talveros
