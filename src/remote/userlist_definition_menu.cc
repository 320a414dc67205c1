#include "remote/userlist_definition_menu.h"

#include <cstring>

#include "app/app_state.h"
#include "app/help_pages.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "remote/chip_list_steps.h"
#include "remote/remote_link.h"
#include "remote/selection_tables.h"
#include "remote/commands.h"
#include "remote/replies.h"

namespace talveros {
namespace {

constexpr const char* ESC_LINE = "ESC = Menue -> Remote-Control ";

const MenuScreen userlist_def_screen = {
    10,
    {"Definition Anwenderliste", ESC_LINE, "", "  1 = EPROMs ", "  2 = EEPROMS, FLASH-EPROMs ",
     "  3 = CPU ", "", "", "", "  A = Neue Anwenderliste erstellen ",
     "  B = Bestehende Anwenderliste erweitern "}};
const MenuScreen def_manufacturer_screen = {1, {"Definition Hersteller ", ESC_LINE}};
const MenuScreen def_type_screen = {2, {"Definition Typ ", ESC_LINE, ""}};

constexpr int LINE_LAST = line_last(LINE_DEFINE_USER);
const ChipListSteps DEFINITION_STEPS = {.manufacturer_menu = MENU_DEF_MANUFACTURER,
                                        .type_menu = MENU_DEF_TYPE,
                                        .manufacturer_screen = &def_manufacturer_screen,
                                        .type_screen = &def_type_screen,
                                        .group_at = DEFINE_GROUP_AT,
                                        .manufacturer_at = DEFINE_MANUFACTURER_AT,
                                        .type_at = DEFINE_TYPE_AT,
                                        .line_last = LINE_LAST};
constexpr const char* NEW_LIST = "Neue Anwenderliste erstellen !";
constexpr const char* EXTEND_LIST = "Bestehende Anwenderliste erweitern !";

void leave_on_break() {
  next_menu = MENU_MAIN;
  show_cursor();
}

void set_line_range(ParamBlock& p) {
  p.param_from = 0;
  p.param_to = LINE_LAST;
  p.param_line[LINE_LAST] = '\r';
}

void choose_group(ParamBlock& p, char digit) {
  p.param_line[DEFINE_GROUP_AT] = digit;
  paint_group_status(digit);
  next_menu = MENU_DEF_MANUFACTURER;
}

void send_flag(ParamBlock& p, char flag, const char* message) {
  p.param_line[DEFINE_FLAG_AT] = flag;
  set_line_range(p);
  remote_send_line(p);
  if (line_state != LINE_BREAK) show_message(message);
}

}  // namespace

void userlist_def_menu_display(ParamBlock& p) {
  hide_cursor();
  show_message("Bitte warten ...");
  if (!remote_short(p, CMD_USER_LIST_DEFINE) || !remote_memory_read(p, CMD_READ_USER_LIST_FLAG, USER_LIST_FLAG_WINDOW_END)) {
    leave_on_break();
    return;
  }
  paint_menu(userlist_def_screen);
  put_line_template(p, LINE_DEFINE_USER);
  set_line_range(p);
  if (user_list_is_new(p)) {
    show_message(NEW_LIST);
  } else {
    show_message(EXTEND_LIST);
    p.param_line[DEFINE_FLAG_AT] = '1';
  }
  paint_prompt();
}

void userlist_def_menu_key(KeyCode key, ParamBlock& p) {
  hide_cursor();
  next_menu = MENU_USERLIST_DEF;
  line_state = LINE_OK;
  switch (key) {
    case KEY_ESC:
      show_message("");
      next_menu = MENU_SUM_RESULT;
      break;
    case '1':
    case '2':
    case '3':
      choose_group(p, static_cast<char>(key - 1));
      break;
    case 'A':
    case 'a':
      send_flag(p, '0', NEW_LIST);
      break;
    case 'B':
    case 'b':
      send_flag(p, '1', EXTEND_LIST);
      break;
    case '?':
      if (show_help_page_more(MENU_USERLIST_DEF, p) == KEY_SPACE) show_help_page(41, p);
      paint_menu(userlist_def_screen);
      break;
    default:
      beep(p);
      break;
  }
  if (line_state == LINE_BREAK) next_menu = MENU_MAIN;
  paint_prompt();
}

void def_manufacturer_menu_display(ParamBlock& p) {
  manufacturer_step_display(p, DEFINITION_STEPS);
}

void def_manufacturer_menu_key(KeyCode key, ParamBlock& p) {
  manufacturer_step_key(key, p, DEFINITION_STEPS);
}

void def_type_menu_display(ParamBlock& p) { type_step_display(p, DEFINITION_STEPS); }

void def_type_menu_key(KeyCode key, ParamBlock& p) {
  if (!type_step_key(key, p, DEFINITION_STEPS)) return;
  set_line_range(p);
  if (!remote_send_line(p)) {
    leave_on_break();
    return;
  }
  // A refused line is not stored: no "X", and the list stays with the FENK's message.
  if (line_state == LINE_FAULT) {
    line_state = LINE_OK;
    paint_prompt();
    return;
  }
  if (!remote_short(p, CMD_EXECUTE)) {
    leave_on_break();
    return;
  }
  remote_notice = -3;
  next_menu = MENU_REMOTE;
  paint_prompt();
}

}  // namespace talveros
