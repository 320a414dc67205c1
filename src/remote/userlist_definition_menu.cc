/*
 * Adds a chip type to the FENK's user list, either starting a new list or extending the existing
 * one. The 'D' line in param_line gathers the choices across three menus: the flag for new or
 * extend, then group, manufacturer and type. show_list_kind lays the line down once on entry, and
 * later steps change only their own digits. store_type sends it, and "X" then makes the FENK keep
 * the type.
 */
#include "remote/userlist_definition_menu.h"

#include <cstring>

#include "model/app_state.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "remote/chip_list_steps.h"
#include "remote/remote_link.h"
#include "remote/selection_status.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"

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

constexpr const char* WAIT = "Bitte warten ...";
constexpr int LINE_LAST = line_last(LINE_DEFINE_USER);
constexpr const char* NEW_LIST = "Neue Anwenderliste erstellen !";
constexpr const char* EXTEND_LIST = "Bestehende Anwenderliste erweitern !";

void set_line_range(ParamBlock& p) {
  p.param_from = 0;
  p.param_to = LINE_LAST;
  // The FENK's lines end with a carriage return; in "D0,0,00,00\r" it stands at index 10.
  p.param_line[LINE_LAST] = '\r';
}

// The chosen type goes to the FENK, and "X" stores it. A refused line is not stored: no "X", and
// the list stays with the FENK's message.
void store_type(ParamBlock& p) {
  set_line_range(p);
  if (!remote_send_line(p)) return;
  // A refusal is not a false return, so it is tested separately. Setting LINE_OK again lets the
  // user try another type from the same list.
  if (line_state == LINE_FAULT) {
    line_state = LINE_OK;
    return;
  }
  if (!remote_short(p, CMD_EXECUTE)) return;
  // -3 makes the remote-control menu report that the type was stored.
  remote_notice = -3;
  next_menu = MENU_REMOTE;
}

const ChipListSteps DEFINITION_STEPS = {.type_menu = MENU_DEF_TYPE,
                                        .group_at = DEFINE_GROUP_AT,
                                        .manufacturer_at = DEFINE_MANUFACTURER_AT,
                                        .type_at = DEFINE_TYPE_AT,
                                        .line_last = LINE_LAST,
                                        .type_chosen = store_type};

// The flag read stays in response for show_list_kind, which needs it before another reply arrives.
// Without an answer to "D" it is not attempted.
bool open_definition(ParamBlock& p) {
  return remote_short(p, CMD_USER_LIST_DEFINE) &&
         remote_memory_read(p, CMD_READ_USER_LIST_FLAG, USER_LIST_FLAG_WINDOW_END);
}

void show_list_kind(ParamBlock& p) {
  // Must come before the flag is set: the template carries '0' for a new list, so only extending
  // needs a write.
  put_line_template(p, LINE_DEFINE_USER);
  set_line_range(p);
  if (user_list_is_new(p)) {
    show_message(NEW_LIST);
  } else {
    show_message(EXTEND_LIST);
    p.param_line[DEFINE_FLAG_AT] = '1';
  }
}

template <char DIGIT>
void choose_group(ParamBlock& p) {
  // No template here, unlike in the type selection, because it would wipe the flag chosen before.
  // Keys B, 3, 1, 2 give "D1,2,01,02".
  p.param_line[DEFINE_GROUP_AT] = DIGIT;
  paint_group_status(DIGIT);
  next_menu = MENU_DEF_MANUFACTURER;
}

template <char FLAG>
void send_flag(ParamBlock& p) {
  p.param_line[DEFINE_FLAG_AT] = FLAG;
  set_line_range(p);
  remote_send_line(p);
  // Only a broken link holds the message back; in the other cases it shows the flag that stays in
  // param_line for the type step.
  if (line_state != LINE_BREAK) show_message(FLAG == '0' ? NEW_LIST : EXTEND_LIST);
}

constexpr MenuKey DEFINITION_KEYS[] = {
    {.key = '1', .action = choose_group<'0'>}, {.key = '2', .action = choose_group<'1'>},
    {.key = '3', .action = choose_group<'2'>}, {.key = 'A', .action = send_flag<'0'>},
    {.key = 'B', .action = send_flag<'1'>},
};

}  // namespace

const Menu userlist_def_menu = {
    .id = MENU_USERLIST_DEF,
    .screen = &userlist_def_screen,
    .help = {MENU_USERLIST_DEF, 41},
    .parent = MENU_SUM_RESULT,
    .enter = open_definition,
    .show = show_list_kind,
    .keys = DEFINITION_KEYS,
    .painting_notice = WAIT,
    .clears_message_on_key = false,
    .keeps_message = true,  // the kind of list replaces the wait message
    .resets_line_state = true,
};

const Menu def_manufacturer_menu =
    manufacturer_step_menu<DEFINITION_STEPS>(MENU_DEF_MANUFACTURER, def_manufacturer_screen);
const Menu def_type_menu = type_step_menu<DEFINITION_STEPS>(MENU_DEF_TYPE, def_type_screen);

}  // namespace talveros
