#include "remote/type_selection_menu.h"

#include <cstring>

#include "app/app_state.h"
#include "app/help_pages.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "remote/chip_list_steps.h"
#include "remote/choice_list.h"
#include "remote/function_run.h"
#include "remote/remote_link.h"
#include "remote/selection_tables.h"
#include "remote/commands.h"
#include "remote/replies.h"

namespace talveros {
namespace {

constexpr const char* ESC_LINE = "ESC = Menue -> Remote-Control ";

const MenuScreen type_all_screen = {
    9,
    {"Typwahl aus gesamter Schaltkreisliste", ESC_LINE, "", "  1 = EPROMs ",
     "  2 = EEPROMS, FLASH-EPROMs ", "  3 = CPU ", "", "", "",
     "  A = Automatische Typidentifikation (Silicon Identifier lesen)"}};
const MenuScreen type_user_screen = {1, {"Typwahl aus Anwenderliste", ESC_LINE}};
const MenuScreen manufacturer_screen = {1, {"Hersteller-Auswahl", ESC_LINE}};
const MenuScreen type_screen = {2, {"Typ-Auswahl", ESC_LINE, ""}};

constexpr int SELECT_LINE_LAST = line_last(LINE_SELECT_TYPE);
const ChipListSteps SELECTION_STEPS = {.manufacturer_menu = MENU_MANUFACTURER,
                                       .type_menu = MENU_TYPE,
                                       .manufacturer_screen = &manufacturer_screen,
                                       .type_screen = &type_screen,
                                       .group_at = SELECT_GROUP_AT,
                                       .manufacturer_at = SELECT_MANUFACTURER_AT,
                                       .type_at = SELECT_TYPE_AT,
                                       .line_last = SELECT_LINE_LAST};

void leave_on_break() {
  next_menu = MENU_MAIN;
  show_cursor();
}

void start_group(ParamBlock& p, char digit) {
  put_line_template(p, LINE_SELECT_TYPE);
  p.param_line[SELECT_GROUP_AT] = digit;
  paint_group_status(digit);
  next_menu = MENU_MANUFACTURER;
}

}  // namespace

void type_all_menu_display(ParamBlock& p) {
  hide_cursor();
  show_message("Bitte warten ...");
  if (!remote_short(p, CMD_LIST_SELECT)) {
    leave_on_break();
    return;
  }
  paint_menu(type_all_screen);
  show_message("");
  paint_prompt();
}

void type_all_menu_key(KeyCode key, ParamBlock& p) {
  hide_cursor();
  next_menu = MENU_TYPE_ALL;
  line_state = LINE_OK;
  switch (key) {
    case KEY_ESC:
      show_message("");
      next_menu = MENU_SUM_RESULT;
      break;
    case '1':
    case '2':
    case '3':
      start_group(p, static_cast<char>(key - 1));
      break;
    case 'A':
    case 'a':
      function_run(p);
      if (remote_notice == 1) {
        // A chip failure during the identification: no details belong to it, but the wait
        // message must not stay.
        remote_notice = 0;
        show_message("Funktion nicht ausgefuehrt !");
      }
      break;
    case '?':
      if (show_help_page_more(MENU_TYPE_ALL, p) == KEY_SPACE) show_help_page(40, p);
      paint_menu(type_all_screen);
      break;
    default:
      beep(p);
      break;
  }
  if (line_state == LINE_BREAK) next_menu = MENU_MAIN;
  paint_prompt();
}

void manufacturer_menu_display(ParamBlock& p) { manufacturer_step_display(p, SELECTION_STEPS); }

void manufacturer_menu_key(KeyCode key, ParamBlock& p) {
  manufacturer_step_key(key, p, SELECTION_STEPS);
}

void type_menu_display(ParamBlock& p) { type_step_display(p, SELECTION_STEPS); }

void type_menu_key(KeyCode key, ParamBlock& p) {
  if (!type_step_key(key, p, SELECTION_STEPS)) return;
  p.param_from = 0;
  p.param_to = SELECT_LINE_LAST;
  remote_send_line(p);
  if (line_state == LINE_BREAK) {
    leave_on_break();
    return;
  }
  // A refused line keeps the list and its message; the notice of a selection would report a
  // choice the FENK did not take.
  if (line_state == LINE_OK) {
    remote_notice = -2;
    next_menu = MENU_REMOTE;
  }
  paint_prompt();
}

void type_user_menu_display(ParamBlock& p) {
  hide_cursor();
  show_message("Bitte warten ...");
  if (!remote_short(p, CMD_USER_LIST)) {
    leave_on_break();
    return;
  }
  if (reply_status(p) == STATUS_REJECTED) {
    remote_notice = -4;
    next_menu = MENU_REMOTE;
    if (!remote_short(p, CMD_LIST_SELECT)) next_menu = MENU_MAIN;
    show_cursor();
    return;
  }
  paint_menu(type_user_screen);
  clear_row(23);
  clear_row(24);
  p.param_from = 0;
  p.param_to = static_cast<int16_t>(line_last(LINE_SELECT_USER));
  put_line_template(p, LINE_SELECT_USER);
  paint_choice_list(user_list_names(), 0);
  show_message("");
  paint_prompt();
}

void type_user_menu_key(KeyCode key, ParamBlock& p) {
  hide_cursor();
  next_menu = MENU_TYPE_USER;
  if (key == KEY_ESC) {
    show_message("");
    next_menu = MENU_REMOTE;
    if (!remote_short(p, CMD_LIST_SELECT)) next_menu = MENU_MAIN;
  } else if (key == '?') {
    show_help_page(MENU_TYPE_USER, p);
    show_cursor();
    type_user_menu_display(p);
    return;
  } else {
    if (!choose_by_letter(key, p, SELECT_USER_AT)) {
      line_state = LINE_OK;
    } else {
      p.param_from = 0;
      p.param_to = 3;
      remote_send_line(p);
      if (line_state == LINE_BREAK) {
        next_menu = MENU_MAIN;
      } else if (line_state == LINE_OK) {
        remote_notice = -2;
        next_menu = MENU_REMOTE;
      }
    }
  }
  paint_prompt();
}

}  // namespace talveros
