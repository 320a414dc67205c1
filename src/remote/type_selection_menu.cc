/*
 * Lets the user pick the chip type and hands the choice to the FENK. On the full-list path
 * param_line is the shared state: the group key lays down the 'S' line, the manufacturer and type
 * steps fill in their numbers, and send_selection transmits it. The user list needs one letter and
 * sends its own short line at once. Either way the outcome reaches the remote-control menu through
 * remote_notice, which must be set before that menu opens.
 */
#include "remote/type_selection_menu.h"

#include <cstring>

#include "model/app_state.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "remote/chip_list_steps.h"
#include "remote/choice_list.h"
#include "remote/function_run.h"
#include "remote/remote_link.h"
#include "remote/selection_status.h"
#include "remote/selection_tables.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"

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

constexpr const char* WAIT = "Bitte warten ...";
constexpr int SELECT_LINE_LAST = line_last(LINE_SELECT_TYPE);

// The chosen type goes to the FENK; a refused line keeps the list and its message, as the notice
// of a selection would report a choice the FENK did not take.
void send_selection(ParamBlock& p) {
  p.param_from = 0;
  p.param_to = SELECT_LINE_LAST;
  remote_send_line(p);
  if (line_state == LINE_OK) {
    // -2 makes the remote-control menu report "Schaltkreisauswahl ausgefuehrt !".
    remote_notice = -2;
    next_menu = MENU_REMOTE;
  }
}

// Tells the shared list steps where their digits go: in "S0,0A,03\r" the group is at index 1, the
// manufacturer at 3 and the type at 6.
const ChipListSteps SELECTION_STEPS = {.type_menu = MENU_TYPE,
                                       .group_at = SELECT_GROUP_AT,
                                       .manufacturer_at = SELECT_MANUFACTURER_AT,
                                       .type_at = SELECT_TYPE_AT,
                                       .line_last = SELECT_LINE_LAST,
                                       .type_chosen = send_selection};

bool select_from_full_list(ParamBlock& p) { return remote_short(p, CMD_LIST_SELECT); }

template <char DIGIT>
void start_group(ParamBlock& p) {
  // The template comes first because it would overwrite the digit. Key '2' runs start_group<'1'>,
  // so the line begins with "S1".
  put_line_template(p, LINE_SELECT_TYPE);
  p.param_line[SELECT_GROUP_AT] = DIGIT;
  paint_group_status(DIGIT);
  next_menu = MENU_MANUFACTURER;
}

void identify_automatically(ParamBlock& p) {
  function_run(p);
  if (remote_notice == 1) {
    // A chip failure during the identification: no details belong to it, but the wait message
    // must not stay.
    remote_notice = 0;
    show_message("Funktion nicht ausgefuehrt !");
  }
}

constexpr MenuKey TYPE_ALL_KEYS[] = {
    {.key = '1', .action = start_group<'0'>},
    {.key = '2', .action = start_group<'1'>},
    {.key = '3', .action = start_group<'2'>},
    {.key = 'A', .action = identify_automatically},
};

// The user list: if the FENK has none, the remote-control menu says so.
bool open_user_list(ParamBlock& p) {
  if (!remote_short(p, CMD_USER_LIST)) return false;
  // A rejection is still an answer, so remote_short returns true and the status needs its own
  // check.
  if (reply_status(p) != STATUS_REJECTED) return true;
  remote_notice = -4;
  next_menu = MENU_REMOTE;
  // "S" takes the FENK out of user-list mode before the remote-control menu talks to it. If that
  // fails, the main menu replaces the destination set above.
  if (!remote_short(p, CMD_LIST_SELECT)) next_menu = MENU_MAIN;
  return false;
}

void show_user_list(ParamBlock& p) {
  // These rows hold the chip type and address range of the menu before, which would otherwise stay
  // under the list.
  clear_row(23);
  clear_row(24);
  p.param_from = 0;
  p.param_to = static_cast<int16_t>(line_last(LINE_SELECT_USER));
  put_line_template(p, LINE_SELECT_USER);
  paint_choice_list(user_list_names(), 0);
}

void choose_from_user_list(KeyCode key, ParamBlock& p) {
  // A key without an entry sends nothing and leaves the line state at LINE_OK, so the menu simply
  // waits for another key.
  if (!choose_by_letter(key, p, SELECT_USER_AT)) {
    line_state = LINE_OK;
    return;
  }
  p.param_from = 0;
  // Indices 0 to 3 are the whole command: key '5' goes out as "U05\r".
  p.param_to = 3;
  remote_send_line(p);
  if (line_state == LINE_OK) {
    remote_notice = -2;
    next_menu = MENU_REMOTE;
  }
}

// Back to the full list the FENK works from.
void leave_user_list(ParamBlock& p) {
  // Cleared before the command, so that a message the command puts up is not wiped.
  show_message("");
  remote_short(p, CMD_LIST_SELECT);
}

constexpr MenuKey TYPE_USER_KEYS[] = {
    {.key = KEY_ESC, .action = leave_user_list, .leads_to = MENU_REMOTE},
};

}  // namespace

// With MENU_SUM_RESULT as parent, ESC ends in the remote-control menu without a new status query.
const Menu type_all_menu = {
    .id = MENU_TYPE_ALL,
    .screen = &type_all_screen,
    .help = {MENU_TYPE_ALL, 40},
    .parent = MENU_SUM_RESULT,
    .enter = select_from_full_list,
    .keys = TYPE_ALL_KEYS,
    .painting_notice = WAIT,
    .clears_message_on_key = false,
    .resets_line_state = true,
};

const Menu manufacturer_menu =
    manufacturer_step_menu<SELECTION_STEPS>(MENU_MANUFACTURER, manufacturer_screen);
const Menu type_menu = type_step_menu<SELECTION_STEPS>(MENU_TYPE, type_screen);

const Menu type_user_menu = {
    .id = MENU_TYPE_USER,
    .screen = &type_user_screen,
    .help = {MENU_TYPE_USER},
    .parent = MENU_REMOTE,
    .enter = open_user_list,
    .show = show_user_list,
    .keys = TYPE_USER_KEYS,
    .other_keys = choose_from_user_list,
    .painting_notice = WAIT,
    .clears_message_on_key = false,
    .help_redisplays = true,
};

}  // namespace talveros
