/*
 * Runs eight chip functions through one set of templates, each instantiated with a menu id and
 * driven by that id's row in a table. Entry queries the status block and copies its addresses into
 * param_line; the address and split keys then edit that line in place and send it again, so it
 * carries the settings from key to key. Key '1' runs the function and, if the chip failed, turns
 * the report's letter into a message. The status block and the error report both arrive in
 * response, so each must be used before the next reply replaces it.
 */
#include "remote/function_menu.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/console.h"
#include "app/menu.h"
#include "app/input_fields.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "remote/device_text.h"
#include "remote/error_details.h"
#include "remote/function_run.h"
#include "remote/replies.h"
#include "remote/remote_link.h"
#include "remote/status_query.h"
#include "remote/split_function.h"

namespace talveros {
namespace {

constexpr const char* COMPARE_FAILED = "Datenvergleichsfehler !";
// Each written \0 ends one entry. The literal's own terminator follows the last one and forms the
// empty entry at which chip_failure_message stops, so the final \0 must not be dropped.
constexpr const char VCC_KINDS[] =
    "LDatenvergleichsfehler bei unterem Vcc-Grenzwert !\0"
    "HDatenvergleichsfehler bei oberem Vcc-Grenzwert !\0";
constexpr const char PROGRAM_KINDS[] =
    "LDatenvergleichsfehler bei unterem Vcc-Grenzwert !\0"
    "HDatenvergleichsfehler bei oberem Vcc-Grenzwert !\0"
    "TFehler Illegal-Bit-Test !\0"
    "RDatenvergleichsfehler (Lesen nach Programmieren) !\0";
constexpr const char ERASE_KINDS[] =
    "ASchaltkreis nicht loeschbar !\0"
    "SSchaltkreis nicht geloescht !\0";

// Copy and Blank have only a general message, Erase only messages by kind, so an Erase failure
// with a letter other than 'A' or 'S' ends in NOT_EXECUTED. Fill and the two sums have neither and
// show no error details. No row uses 1 as its notice, because run_function takes that value as the
// mark of a chip failure.
constexpr FunctionMember MEMBERS[] = {
    {MENU_COPY, "Copy", FN_COPY, true, 0, COMPARE_FAILED, ""},
    {MENU_BLANK, "Blank", FN_BLANK, false, 0, "Schaltkreis nicht geloescht !", ""},
    {MENU_VERIFY, "Verify", FN_VERIFY, true, 0, COMPARE_FAILED, VCC_KINDS},
    {MENU_ERASE, "Erase", FN_ERASE, false, 0, nullptr, ERASE_KINDS},
    {MENU_PROGRAM, "Programmieren", FN_PROGRAM, true, 0, COMPARE_FAILED, PROGRAM_KINDS},
    {MENU_FILL, "Fill", FN_FILL, true, 0, nullptr, ""},
    {MENU_ADDSUM, "Additive Summe", FN_ADD_SUM, false, 2, nullptr, ""},
    {MENU_CRCSUM, "Zyklische Summe", FN_CRC_SUM, false, 3, nullptr, ""},
};

// A failure on the chip of a member that has no message of its own: the wait message must not
// stay as if the function were still running.
constexpr const char* NOT_EXECUTED = "Funktion nicht ausgefuehrt !";

constexpr const char* ESC_LINE = "ESC = Menue -> Remote-Control ";
constexpr const char* RUN_LINE = "  1 = Funktion ausfuehren";

// The order of the lines fixes the rows that painting and the key table use: RAM start 6, chip
// start 7, chip end 8, split 9. Moving a line means changing those too.
MenuScreen with_ram_screen(const FunctionMember& m) {
  return {6,
          {m.title, ESC_LINE, RUN_LINE, "  2 = RAM-Startadresse:               hex",
           "  3 = Schaltkreis-Startadresse:       hex", "  4 = Schaltkreis-Endadresse:         hex",
           "  5 = Splitt-Funktion:                hex"}};
}

// Without the RAM line the chip addresses move up to rows 6 and 7 and to keys '2' and '3'.
MenuScreen without_ram_screen(const FunctionMember& m) {
  return {4,
          {m.title, ESC_LINE, RUN_LINE, "  2 = Schaltkreis-Startadresse        hex",
           "  3 = Schaltkreis-Endadresse          hex"}};
}

constexpr int VALUE_COLUMN = 35;
constexpr int SPLIT_ROW = 9;
constexpr int SPLIT_COLUMN = 39;
constexpr int STATUS_RIGHT_COLUMN = 56;

void put_at(int column, int row, std::string_view text) {
  goto_xy(column, row);
  console().put(device_text(text));
}

// This is a view into param_line and not a copy, so it shows whatever the line holds when it is
// painted.
std::string_view line_field(const ParamBlock& p, int at) { return {p.param_line + at, 5}; }

// The right half of the status field: the split name and the RAM start from the status block.
void paint_split_status(const ParamBlock& p) {
  StatusBlockReply status(p);
  std::string_view split_name = status.split_name();
  // A leading blank is dropped so that the name starts right at the column.
  if (split_name[0] == ' ') split_name.remove_prefix(1);
  set_bold();
  put_at(STATUS_RIGHT_COLUMN, 23, split_name);
  put_at(STATUS_RIGHT_COLUMN, 24, status.ram_start());
  set_normal();
  console().flush();
}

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
  // Both split steps run in any case; if both fail, the second text replaces the first.
  if (!split_default(p, SPLIT_ROW)) split_problem = SPLIT_NAME_PROBLEM;
  if (!split_offer(p)) split_problem = SPLIT_OFFER_PROBLEM;
  paint_chip_status(p);
  paint_split_status(p);
  show_message(split_problem);
  // The line is sent only after the status block has been painted. A broken link ends the painting
  // here, and after a fault the split text is not shown again, so it cannot cover what the
  // exchange reported.
  if (!remote_send_line(p) && line_state == LINE_BREAK) return;
  if (line_state != LINE_FAULT && *split_problem) show_message(split_problem);
}

void paint_without_ram(ParamBlock& p, const FunctionMember& m) {
  paint_menu_over(without_ram_screen(m));
  paint_chip_status_labels(p);
  // The addresses come from the line and not from response, because query_status has already sent
  // this form's line to the FENK by now.
  put_at(VALUE_COLUMN, 6, line_field(p, FUNCTION_CHIP_START_AT));
  put_at(VALUE_COLUMN, 7, line_field(p, FUNCTION_CHIP_END_AT));
  paint_chip_status(p);
  show_message("");
}

void address_key(ParamBlock& p, int at, int row, const char* rejected) {
  clear_error_details();
  // enter_address empties the message line itself, so the rejection text has to follow it. It
  // appears only for a fault; a broken link gets no address message here.
  if (!enter_address(p, at, VALUE_COLUMN, row) && line_state == LINE_FAULT) show_message(rejected);
}

constexpr const char* BAD_RAM_START = "Falsche RAM-Startadresse eingegeben !";
constexpr const char* BAD_CHIP_START = "Falsche Schaltkreis-Startadresse eingegeben !";
constexpr const char* BAD_CHIP_END = "Falsche Schaltkreis-Endadresse eingegeben !";

// Members with failure messages show the error details whatever the kind, also a kind they
// have no message for.
bool has_failure_messages(const FunctionMember& m) { return m.chip_failed || *m.kind_messages; }

void report_chip_failure(ParamBlock& p, const FunctionMember& m) {
  // The letter is taken before show_error_details, whose read replaces the report in response.
  const char* message = chip_failure_message(m, ErrorReport(p.response).failure_letter());
  show_message(message ? message : NOT_EXECUTED);
  if (has_failure_messages(m)) show_error_details(p);
}

}  // namespace

// The templates below dereference the result at once, so every id they are instantiated with needs
// a row in MEMBERS.
const FunctionMember* function_member(int id) {
  for (const auto& m : MEMBERS)
    if (m.id == id) return &m;
  return nullptr;
}

const char* chip_failure_message(const FunctionMember& m, char kind) {
  // The step of strlen + 1 jumps over an entry and its \0, and k + 1 leaves out the kind letter.
  // For Programmieren, 'T' passes the 'L' and 'H' entries and gives "Fehler Illegal-Bit-Test !";
  // 'S' matches nothing and falls back to COMPARE_FAILED.
  for (const char* k = m.kind_messages; *k; k += std::strlen(k) + 1)
    if (k[0] == kind) return k + 1;
  return m.chip_failed;
}

void build_function_line(ParamBlock& p, const FunctionMember& m) {
  StatusBlockReply status(p);
  // The template overwrites the whole line, so it must go in before the fields. It also sets the
  // split digit back to '0'.
  put_line_template(p, LINE_FUNCTION);
  char* l = p.param_line;
  std::copy(status.ram_start().begin(), status.ram_start().end(), l + FUNCTION_RAM_START_AT);
  std::copy(status.chip_start().begin(), status.chip_start().end(), l + FUNCTION_CHIP_START_AT);
  std::copy(status.chip_end().begin(), status.chip_end().end(), l + FUNCTION_CHIP_END_AT);
  p.param_to = static_cast<int16_t>(line_last(LINE_FUNCTION));
  if (m.with_ram) {
    l[FUNCTION_LETTER_AT] = m.letter;
    p.param_from = FUNCTION_LETTER_AT;
  } else {
    // The letter replaces the comma at index 8, directly before the chip start. Blank with chip
    // addresses 00000 to 007FF thus sends indices 8 to 20: "B00000,007FF" and the CR.
    l[FUNCTION_SHORT_FIRST] = m.letter;
    p.param_from = FUNCTION_SHORT_FIRST;
  }
}

void put_address_digits(ParamBlock& p, int at, std::string_view digits) {
  char* field = p.param_line + at;
  // Starting from zeros gives the leading zeros and makes an empty input 00000.
  std::memset(field, '0', 5);
  for (char d : digits.substr(0, 5)) {
    // Each digit pushes the field one place left and enters at the right: "7F" goes from 00000
    // through 00007 to 0007F. Digits after the fifth are ignored.
    std::memmove(field, field + 1, 4);
    field[4] = d;
  }
}

bool enter_address(ParamBlock& p, int at, int column, int row) {
  std::string digits = edit_hex_field(column, row, p, 5);
  // The line keeps the new address even if the FENK refuses it; a later send carries it again
  // until it is changed.
  put_address_digits(p, at, digits);
  show_message("");
  put_at(column, row, line_field(p, at));
  console().flush();
  // The short form's first index holds the comma in the long form and the letter in the short one.
  bool with_ram = p.param_line[FUNCTION_SHORT_FIRST] == ',';
  p.param_from = with_ram ? FUNCTION_LETTER_AT : FUNCTION_SHORT_FIRST;
  p.param_to = static_cast<int16_t>(line_last(LINE_FUNCTION));
  // A send that went through is not yet an acceptance: line_state must be LINE_OK as well, so the
  // status field below changes only for an address the FENK took.
  if (!remote_send_line(p) || line_state != LINE_OK) return false;
  set_bold();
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
  // Nothing is built after a broken link, since build_function_line copies its addresses straight
  // out of response.
  if (line_state == LINE_BREAK) return false;
  build_function_line(p, m);
  // The form with RAM is sent later, at the end of paint_with_ram; the short form goes out here,
  // and a failed send makes the entry fail.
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

template <int ID>
void hold_notice(ParamBlock&) {
  // As the before_key hook this puts back the member's own value (0, 2 or 3), so a 1 left by a
  // failed run does not count for the next key.
  remote_notice = function_member(ID)->notice;
}

void leave_function(ParamBlock&) {
  // The notice of the two sums must not remain set once their menu is closed.
  remote_notice = 0;
  clear_error_details();
}

template <int ID>
void run_function(ParamBlock& p) {
  clear_error_details();
  function_run(p);
  // Only a notice of 1 after the run leads to a failure report; after a broken link there is no
  // report to evaluate.
  if (line_state == LINE_BREAK || remote_notice != 1) return;
  // The details are one more exchange: a FENK gone silent there is a broken link too.
  report_chip_failure(p, *function_member(ID));
}

// The index picks the rejection text at compile time. The row is a separate parameter because the
// same field sits in different rows: the chip start is in row 7 with RAM and in row 6 without.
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
  // An empty input counts as '0'. The split check follows only if the line could be sent.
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

// A compile-time lookup is needed here because function_menu chooses its key table in a constant
// expression, which function_member does not allow.
constexpr bool member_with_ram(int id) {
  for (const FunctionMember& m : MEMBERS)
    if (m.id == id) return m.with_ram;
  return false;
}

template <int ID>
constexpr Menu function_menu() {
  constexpr bool with_ram = member_with_ram(ID);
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

// The key tables refer to this function and the menus are built from those tables, so it is
// declared before them and defined after them, and it finds its own menu by id at run time.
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
