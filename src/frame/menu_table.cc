/*
 * Ties the menu ids to their descriptions through one macro list that is expanded twice: into the
 * constant table behind menu_table() and into the assignments that fill the main loop's handler
 * arrays. The two therefore cannot disagree, and a menu is added by one line in the list.
 * register_all_menus() must run before the loop, because the arrays hold null pointers until then.
 */
#include "frame/menu_table.h"

#include <iterator>

#include "buffer/bitops_menu.h"
#include "buffer/buffer_clear_menu.h"
#include "buffer/buffer_editor.h"
#include "buffer/buffer_params_menu.h"
#include "file_menus/binary_menu.h"
#include "file_menus/intel_hex_menu.h"
#include "file_menus/srecord_menu.h"
#include "frame/main_loop.h"
#include "frame/main_menu.h"
#include "print/print_menu.h"
#include "remote/device_params_menu.h"
#include "remote/function_menu.h"
#include "remote/remote_menu.h"
#include "remote/split_function.h"
#include "remote/type_selection_menu.h"
#include "remote/userlist_definition_menu.h"
#include "transfer/transfer_menu.h"

namespace talveros {
namespace {

// Each id with the description of its menu. The start shows the main menu once before the loop
// switches to MENU_MAIN.
#define TALVEROS_MENU_TABLE(MENU) \
  MENU(MENU_START, main_menu) \
  MENU(MENU_MAIN, main_menu) \
  MENU(MENU_PRINT, print_menu) \
  MENU(MENU_CLEAR, buffer_clear_menu) \
  MENU(MENU_EDIT, editor_menu) \
  MENU(MENU_BINARY, binary_menu) \
  MENU(MENU_SREC, srecord_menu) \
  MENU(MENU_BITOPS, bitops_menu) \
  MENU(MENU_INTEL, intel_hex_menu) \
  MENU(MENU_PARAMS, buffer_params_menu) \
  MENU(MENU_REMOTE, remote_menu) \
  MENU(MENU_TYPE_ALL, type_all_menu) \
  MENU(MENU_TYPE_USER, type_user_menu) \
  MENU(MENU_USERLIST_DEF, userlist_def_menu) \
  MENU(MENU_COPY, copy_menu) \
  MENU(MENU_BLANK, blank_menu) \
  MENU(MENU_VERIFY, verify_menu) \
  MENU(MENU_ERASE, erase_menu) \
  MENU(MENU_PROGRAM, program_menu) \
  MENU(MENU_FILL, fill_menu) \
  MENU(MENU_ADDSUM, addsum_menu) \
  MENU(MENU_CRCSUM, crcsum_menu) \
  MENU(MENU_TRANSFER, transfer_menu) \
  MENU(MENU_DEVICE_PARAMS, device_params_menu) \
  MENU(MENU_SPLIT8, split8_menu) \
  MENU(MENU_SPLIT16, split16_menu) \
  MENU(MENU_SUM_RESULT, sum_result_menu) \
  MENU(MENU_MANUFACTURER, manufacturer_menu) \
  MENU(MENU_TYPE, type_menu) \
  MENU(MENU_DEF_MANUFACTURER, def_manufacturer_menu) \
  MENU(MENU_DEF_TYPE, def_type_menu)

// #id turns the id into its text: the first line becomes {MENU_START, "MENU_START", main_menu}.
constexpr MenuTableLine TABLE[] = {
#define TALVEROS_MENU_LINE(id, description) {id, #id, description},
    TALVEROS_MENU_TABLE(TALVEROS_MENU_LINE)
#undef TALVEROS_MENU_LINE
};

// Every number from 0 to MENU_COUNT - 1 stands in the table once, in its place: the loop indexes
// its handler tables with the ids.
constexpr bool table_has_every_id_in_order() {
  // Checked first, so that the loop below cannot index past the end of a shorter table.
  if (std::size(TABLE) != static_cast<size_t>(MENU_COUNT)) return false;
  // With the sizes equal, finding id i at place i rules out gaps and duplicates too.
  for (int i = 0; i < MENU_COUNT; ++i)
    if (TABLE[i].id != i) return false;
  return true;
}
// A line in the wrong place stops the build instead of opening the wrong menu.
static_assert(table_has_every_id_in_order());

}  // namespace

// The span points into a table of static lifetime, so callers may keep it.
std::span<const MenuTableLine> menu_table() { return TABLE; }

void register_all_menus() {
// The description is a template argument, so each menu gets its own pair of plain functions. They
// fit the handler pointer types, which have no parameter for a Menu.
#define TALVEROS_MENU_HANDLERS(id, description)                  \
  menu_display_handlers[id] = menu_display_handler<description>; \
  menu_key_handlers[id] = menu_key_handler<description>;
  TALVEROS_MENU_TABLE(TALVEROS_MENU_HANDLERS)
#undef TALVEROS_MENU_HANDLERS
}

}  // namespace talveros
