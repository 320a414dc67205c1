/*
 * Provides the menus of the eight device functions from two forms, with and without the FENK RAM,
 * filled in from the member table. Entry queries the status block and builds the function line;
 * the short form sends it at once, the long form only at the end of painting, after the split
 * steps. The keys then edit fields of that line in param_line and send it again, and key '1' runs
 * the function. A broken link shows as a failed send or as LINE_BREAK and ends the current step,
 * while a refused line is LINE_FAULT and leaves the menu usable.
 */
#include "remote/function_menu.h"

#include <cstring>
#include <string>

#include "model/app_state.h"
#include "protocol/replies.h"
#include "remote/device_text.h"
#include "remote/error_details.h"
#include "remote/function_run.h"
#include "remote/remote_link.h"
#include "remote/split_function.h"
#include "remote/status_query.h"
#include "screen/console.h"
#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"

namespace talveros {
namespace {

constexpr const char* ESC_LINE = "ESC = Menue -> Remote-Control ";
constexpr const char* RUN_LINE = "  1 = Funktion ausfuehren";

MenuScreen with_ram_screen(const FunctionMember& m) {
  return {6,
          {m.title, ESC_LINE, RUN_LINE, "  2 = RAM-Startadresse:               hex",
           "  3 = Schaltkreis-Startadresse:       hex", "  4 = Schaltkreis-Endadresse:         hex",
           "  5 = Splitt-Funktion:                hex"}};
}

MenuScreen without_ram_screen(const FunctionMember& m) {
  return {4,
          {m.title, ESC_LINE, RUN_LINE, "  2 = Schaltkreis-Startadresse        hex",
           "  3 = Schaltkreis-Endadresse          hex"}};
}

constexpr int VALUE_COLUMN = 35;
constexpr int SPLIT_ROW = 9;
// The single split digit stands under the last digit of the five-digit addresses, which fill
// columns 35 to 39.
constexpr int SPLIT_COLUMN = 39;
constexpr int STATUS_RIGHT_COLUMN = 56;

void put_at(int column, int row, std::string_view text) {
  goto_xy(column, row);
  console().put(device_text(text));
}

// A view into param_line, not a copy: it shows the digits the line holds at the moment of
// painting.
std::string_view line_field(const ParamBlock& p, int at) { return {p.param_line + at, 5}; }

// The right half of the status field: the split name and the RAM start from the status block.
void paint_split_status(const ParamBlock& p) {
  StatusBlockReply status(p);
  std::string_view split_name = status.split_name();
  if (split_name[0] == ' ') split_name.remove_prefix(1);
  set_bold();
  put_at(STATUS_RIGHT_COLUMN, 23, split_name);
  put_at(STATUS_RIGHT_COLUMN, 24, status.ram_start());
  set_normal();
  console().flush();
}

// Both split steps run in any case, and a problem from the second replaces one from the first. The
// problem is shown before the line is sent and again afterwards, unless the FENK refused the line:
// then the message about the refusal stays.
void paint_with_ram(ParamBlock& p, const FunctionMember& m) {
  paint_menu_over(with_ram_screen(m));
  paint_chip_status_labels(p);
  paint_split_labels(p);
  StatusBlockReply status(p);
  put_at(VALUE_COLUMN, 6, status.ram_start());
  put_at(VALUE_COLUMN, 7, status.chip_start());
  put_at(VALUE_COLUMN, 8, status.chip_end());
  // Split problems stay on the message line: the user must see them before running a function.
  const char* split_problem = "";
  if (!split_default(p, SPLIT_ROW)) split_problem = SPLIT_NAME_PROBLEM;
  if (!split_offer(p)) split_problem = SPLIT_OFFER_PROBLEM;
  paint_chip_status(p);
  paint_split_status(p);
  show_message(split_problem);
  if (!remote_send_line(p)) return;  // the link broke
  if (line_state != LINE_FAULT && *split_problem) show_message(split_problem);
}

// Takes the addresses from the function line, which query_status has already sent, and not from
// the status block.
void paint_without_ram(ParamBlock& p, const FunctionMember& m) {
  paint_menu_over(without_ram_screen(m));
  paint_chip_status_labels(p);
  put_at(VALUE_COLUMN, 6, line_field(p, FUNCTION_CHIP_START_AT));
  put_at(VALUE_COLUMN, 7, line_field(p, FUNCTION_CHIP_END_AT));
  paint_chip_status(p);
  show_message("");
}

// The text for a wrong address appears only when the FENK refused the line; after a broken link
// the message already there is kept.
void address_key(ParamBlock& p, int at, int row, const char* rejected) {
  clear_error_details();
  if (!enter_address(p, at, VALUE_COLUMN, row) && line_state == LINE_FAULT) show_message(rejected);
}

constexpr const char* BAD_RAM_START = "Falsche RAM-Startadresse eingegeben !";
constexpr const char* BAD_CHIP_START = "Falsche Schaltkreis-Startadresse eingegeben !";
constexpr const char* BAD_CHIP_END = "Falsche Schaltkreis-Endadresse eingegeben !";

// The failure letter must be read before show_error_details, whose exchange writes its reply into
// the same response. Additive Summe has no messages of its own, so it reports
// FUNCTION_NOT_EXECUTED and opens no box.
void report_chip_failure(ParamBlock& p, const FunctionMember& m) {
  const char* message = chip_failure_message(m, ErrorReport(p.response).failure_letter());
  show_message(message ? message : FUNCTION_NOT_EXECUTED);
  if (has_failure_messages(m)) show_error_details(p);
}

}  // namespace

// Edits one address in the line and sends the line. The field is painted again from the line, so a
// typed "7F" appears as 0007F. After a refusal the digits stay in the field and in the line, but
// the status field keeps the former addresses; false means refused or link broken, and line_state
// tells which.
bool enter_address(ParamBlock& p, int at, int column, int row) {
  std::string digits = edit_hex_field(column, row, p, 5);
  put_address_digits(p, at, digits);
  show_message("");
  put_at(column, row, line_field(p, at));
  console().flush();
  set_function_line_window(p);
  bool with_ram = p.param_from == FUNCTION_LETTER_AT;
  if (!remote_send_line(p) || line_state != LINE_OK) return false;
  set_bold();
  // The start fills columns 22 to 26, the dash with its blanks 27 to 29, and the end begins at 30.
  put_at(22, 24, line_field(p, FUNCTION_CHIP_START_AT));
  console().put(" - ");
  put_at(30, 24, line_field(p, FUNCTION_CHIP_END_AT));
  // Only the form with RAM has the right half of the status field that labels the RAM start.
  if (with_ram) put_at(STATUS_RIGHT_COLUMN, 24, line_field(p, FUNCTION_RAM_START_AT));
  set_normal();
  console().flush();
  return true;
}

namespace {

// The status block of the chip for this function, and the function line from it; the form
// without the FENK RAM goes to the FENK before it is painted.
template <int ID>
bool query_status(ParamBlock& p) {
  const FunctionMember& m = *function_member(ID);
  clear_menu_area();
  status_query(p, m.letter);
  // Without a status block there is nothing to build the line from, so a broken link ends the
  // entry here.
  if (line_state == LINE_BREAK) return false;
  build_function_line(p, m);
  return m.with_ram || remote_send_line(p);
}

template <int ID>
void paint_form(ParamBlock& p) {
  const FunctionMember& m = *function_member(ID);
  if (m.with_ram)
    paint_with_ram(p, m);
  else
    paint_without_ram(p, m);
}

// Sets the member's own notice before a key is handled. The table holds only 0, 2 and 3, so a 1
// found after function_run comes from that run and not from an earlier failure.
template <int ID>
void hold_notice(ParamBlock&) {
  remote_notice = function_member(ID)->notice;
}

void leave_function(ParamBlock&) {
  remote_notice = 0;
  clear_error_details();
}

template <int ID>
void run_function(ParamBlock& p) {
  clear_error_details();
  function_run(p);
  if (line_state == LINE_BREAK || remote_notice != 1) return;
  // The details are one more exchange: a FENK gone silent there is a broken link too.
  report_chip_failure(p, *function_member(ID));
}

template <int AT, int ROW>
void address(ParamBlock& p) {
  constexpr const char* rejected = AT == FUNCTION_RAM_START_AT    ? BAD_RAM_START
                                   : AT == FUNCTION_CHIP_START_AT ? BAD_CHIP_START
                                                                  : BAD_CHIP_END;
  address_key(p, AT, ROW, rejected);
}

void split_digit(ParamBlock& p) {
  clear_error_details();
  std::string digit = edit_hex_field(SPLIT_COLUMN, SPLIT_ROW, p, 1);
  // An empty entry counts as '0'. The split check follows only if the line went out.
  p.param_line[FUNCTION_SPLIT_AT] = digit.empty() ? '0' : digit[0];
  if (remote_send_line(p)) split_check(p);
}

// The help page, then the whole form again from the FENK.
template <int ID>
void help(ParamBlock& p);

template <int ID>
constexpr MenuKey WITH_RAM_KEYS[] = {
    {.key = KEY_ESC, .action = leave_function, .leads_to = MENU_SUM_RESULT},
    {.key = '1', .action = run_function<ID>},
    {.key = '2', .action = address<FUNCTION_RAM_START_AT, 6>},
    {.key = '3', .action = address<FUNCTION_CHIP_START_AT, 7>},
    {.key = '4', .action = address<FUNCTION_CHIP_END_AT, 8>},
    {.key = '5', .action = split_digit},
    {.key = '?', .action = help<ID>},
};

template <int ID>
constexpr MenuKey WITHOUT_RAM_KEYS[] = {
    {.key = KEY_ESC, .action = leave_function, .leads_to = MENU_SUM_RESULT},
    {.key = '1', .action = run_function<ID>},
    {.key = '2', .action = address<FUNCTION_CHIP_START_AT, 6>},
    {.key = '3', .action = address<FUNCTION_CHIP_END_AT, 7>},
    {.key = '?', .action = help<ID>},
};

// Gives no fixed screen, since paint_form builds it with the member's title. The key tables have
// seven and five entries and so differ in type; the spans let one expression choose between them
// at compile time.
template <int ID>
constexpr Menu function_menu() {
  constexpr bool with_ram = function_member_with_ram(ID);
  return {
      .id = ID,
      .help = {ID},
      .parent = MENU_SUM_RESULT,
      .enter = query_status<ID>,
      .show = paint_form<ID>,
      .keys = with_ram ? std::span<const MenuKey>(WITH_RAM_KEYS<ID>)
                       : std::span<const MenuKey>(WITHOUT_RAM_KEYS<ID>),
      .before_key = hold_notice<ID>,
      .painting_notice = "Bitte warten ...",
      .key_cursor = KeyCursor::SHOWN,
      .clears_message_on_key = false,
      .resets_line_state = true,
  };
}

}  // namespace

const Menu copy_menu = function_menu<MENU_COPY>();
const Menu blank_menu = function_menu<MENU_BLANK>();
const Menu verify_menu = function_menu<MENU_VERIFY>();
const Menu erase_menu = function_menu<MENU_ERASE>();
const Menu program_menu = function_menu<MENU_PROGRAM>();
const Menu fill_menu = function_menu<MENU_FILL>();
const Menu addsum_menu = function_menu<MENU_ADDSUM>();
const Menu crcsum_menu = function_menu<MENU_CRCSUM>();

namespace {

const Menu* const FUNCTION_MENUS[] = {&copy_menu,    &blank_menu, &verify_menu, &erase_menu,
                                      &program_menu, &fill_menu,  &addsum_menu, &crcsum_menu};

// Defined only here because it searches FUNCTION_MENUS, whose menus are built from key tables that
// already point to this function; the declaration further up breaks that circle.
template <int ID>
void help(ParamBlock& p) {
  show_message("");
  clear_error_details();
  for (const Menu* menu : FUNCTION_MENUS) {
    if (menu->id != ID) continue;
    show_menu_help(*menu, p);
    display_menu(*menu, p);
  }
}

}  // namespace

}  // namespace talveros
