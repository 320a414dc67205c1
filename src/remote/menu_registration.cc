/*
 * Fills the two handler tables of the main loop, indexed by menu id, with the display and key
 * handlers of the remote menus. register_remote_menus has to run before one of these menus becomes
 * current, since the tables are where its handlers are entered.
 */
#include "app/main_loop.h"
#include "remote/device_params_menu.h"
#include "remote/function_menu.h"
#include "remote/remote_menu.h"
#include "remote/split_function.h"
#include "remote/type_selection_menu.h"
#include "remote/userlist_definition_menu.h"

namespace talveros {
namespace {

// The id is a template argument, so each function menu gets its own pair of handlers from the same
// code. The id must therefore be a constant.
template <int ID>
void enter_function_menu() {
  menu_display_handlers[ID] = function_display<ID>;
  menu_key_handlers[ID] = function_key<ID>;
}

void enter(int id, DisplayHandler display, KeyHandler key) {
  menu_display_handlers[id] = display;
  menu_key_handlers[id] = key;
}

}  // namespace

void register_remote_menus() {
  menu_display_handlers[MENU_REMOTE] = remote_menu_display;
  menu_key_handlers[MENU_REMOTE] = remote_menu_key;
  // function_run leads here after a successful run, except for the automatic identification.
  menu_display_handlers[MENU_SUM_RESULT] = result_menu_display;
  menu_key_handlers[MENU_SUM_RESULT] = result_menu_key;

  enter(MENU_TYPE_ALL, type_all_menu_display, type_all_menu_key);
  enter(MENU_TYPE_USER, type_user_menu_display, type_user_menu_key);
  enter(MENU_MANUFACTURER, manufacturer_menu_display, manufacturer_menu_key);
  enter(MENU_TYPE, type_menu_display, type_menu_key);
  enter(MENU_USERLIST_DEF, userlist_def_menu_display, userlist_def_menu_key);
  enter(MENU_DEF_MANUFACTURER, def_manufacturer_menu_display, def_manufacturer_menu_key);
  enter(MENU_DEF_TYPE, def_type_menu_display, def_type_menu_key);
  enter_function_menu<MENU_COPY>();
  enter_function_menu<MENU_BLANK>();
  enter_function_menu<MENU_VERIFY>();
  enter_function_menu<MENU_ERASE>();
  enter_function_menu<MENU_PROGRAM>();
  enter_function_menu<MENU_FILL>();
  enter_function_menu<MENU_ADDSUM>();
  enter_function_menu<MENU_CRCSUM>();
  enter(MENU_DEVICE_PARAMS, device_params_menu_display, device_params_menu_key);
  enter(MENU_SPLIT8, split8_menu_display, split8_menu_key);
  enter(MENU_SPLIT16, split16_menu_display, split16_menu_key);
}

}  // namespace talveros
