#include "remote/function_menu.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/console.h"
#include "app/help_pages.h"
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
constexpr int SPLIT_COLUMN = 39;
constexpr int STATUS_RIGHT_COLUMN = 56;

void put_at(int column, int row, std::string_view text) {
  goto_xy(column, row);
  console().put(device_text(text));
}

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

void leave_on_break() {
  next_menu = MENU_MAIN;
  show_cursor();
}

void display_with_ram(ParamBlock& p, const FunctionMember& m) {
  MenuScreen screen = with_ram_screen(m);
  show_message("");
  paint_menu_over(screen);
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
  if (!remote_send_line(p) && line_state == LINE_BREAK) {
    next_menu = MENU_MAIN;
    return;
  }
  if (line_state != LINE_FAULT && *split_problem) show_message(split_problem);
  paint_prompt();
}

void display_without_ram(ParamBlock& p, const FunctionMember& m) {
  if (!remote_send_line(p)) {
    leave_on_break();
    return;
  }
  show_message("");
  paint_menu_over(without_ram_screen(m));
  paint_chip_status_labels(p);
  put_at(VALUE_COLUMN, 6, line_field(p, FUNCTION_CHIP_START_AT));
  put_at(VALUE_COLUMN, 7, line_field(p, FUNCTION_CHIP_END_AT));
  paint_chip_status(p);
  show_message("");
  paint_prompt();
}

void address_key(ParamBlock& p, int at, int row, const char* rejected) {
  clear_error_details();
  if (!enter_address(p, at, VALUE_COLUMN, row) && line_state == LINE_FAULT) show_message(rejected);
}

constexpr const char* BAD_RAM_START = "Falsche RAM-Startadresse eingegeben !";
constexpr const char* BAD_CHIP_START = "Falsche Schaltkreis-Startadresse eingegeben !";
constexpr const char* BAD_CHIP_END = "Falsche Schaltkreis-Endadresse eingegeben !";

// Members with failure messages show the error details whatever the kind, also a kind they
// have no message for.
bool has_failure_messages(const FunctionMember& m) { return m.chip_failed || *m.kind_messages; }

void report_chip_failure(ParamBlock& p, const FunctionMember& m) {
  const char* message = chip_failure_message(m, ErrorReport(p.response).failure_letter());
  show_message(message ? message : NOT_EXECUTED);
  if (has_failure_messages(m)) show_error_details(p);
}

}  // namespace

const FunctionMember* function_member(int id) {
  for (const auto& m : MEMBERS)
    if (m.id == id) return &m;
  return nullptr;
}

const char* chip_failure_message(const FunctionMember& m, char kind) {
  for (const char* k = m.kind_messages; *k; k += std::strlen(k) + 1)
    if (k[0] == kind) return k + 1;
  return m.chip_failed;
}

void build_function_line(ParamBlock& p, const FunctionMember& m) {
  StatusBlockReply status(p);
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
    l[FUNCTION_SHORT_FIRST] = m.letter;
    p.param_from = FUNCTION_SHORT_FIRST;
  }
}

void put_address_digits(ParamBlock& p, int at, std::string_view digits) {
  char* field = p.param_line + at;
  std::memset(field, '0', 5);
  for (char d : digits.substr(0, 5)) {
    std::memmove(field, field + 1, 4);
    field[4] = d;
  }
}

bool enter_address(ParamBlock& p, int at, int column, int row) {
  std::string digits = edit_hex_field(column, row, p, 5);
  put_address_digits(p, at, digits);
  show_message("");
  put_at(column, row, line_field(p, at));
  console().flush();
  // The short form's first index holds the comma in the long form and the letter in the short one.
  bool with_ram = p.param_line[FUNCTION_SHORT_FIRST] == ',';
  p.param_from = with_ram ? FUNCTION_LETTER_AT : FUNCTION_SHORT_FIRST;
  p.param_to = static_cast<int16_t>(line_last(LINE_FUNCTION));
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

void function_menu_display(ParamBlock& p, int id) {
  const FunctionMember* m = function_member(id);
  if (!m) return;
  clear_menu_area();
  hide_cursor();
  show_message("Bitte warten ...");
  status_query(p, m->letter);
  if (line_state == LINE_BREAK) {
    leave_on_break();
    return;
  }
  build_function_line(p, *m);
  if (m->with_ram)
    display_with_ram(p, *m);
  else
    display_without_ram(p, *m);
}

void function_menu_key(KeyCode key, ParamBlock& p, int id) {
  const FunctionMember* m = function_member(id);
  if (!m) return;
  next_menu = static_cast<int16_t>(id);
  remote_notice = m->notice;
  show_cursor();
  line_state = LINE_OK;
  switch (key) {
    case KEY_ESC:
      remote_notice = 0;
      clear_error_details();
      next_menu = MENU_SUM_RESULT;
      break;
    case '1':
      clear_error_details();
      function_run(p);
      break;
    case '2':
      if (m->with_ram)
        address_key(p, FUNCTION_RAM_START_AT, 6, BAD_RAM_START);
      else
        address_key(p, FUNCTION_CHIP_START_AT, 6, BAD_CHIP_START);
      break;
    case '3':
      if (m->with_ram)
        address_key(p, FUNCTION_CHIP_START_AT, 7, BAD_CHIP_START);
      else
        address_key(p, FUNCTION_CHIP_END_AT, 7, BAD_CHIP_END);
      break;
    case '4':
      if (m->with_ram)
        address_key(p, FUNCTION_CHIP_END_AT, 8, BAD_CHIP_END);
      else
        beep(p);
      break;
    case '5':
      if (m->with_ram) {
        clear_error_details();
        std::string digit = edit_hex_field(SPLIT_COLUMN, SPLIT_ROW, p, 1);
        p.param_line[FUNCTION_SPLIT_AT] = digit.empty() ? '0' : digit[0];
        if (remote_send_line(p)) split_check(p);
      } else {
        beep(p);
      }
      break;
    case '?':
      show_message("");
      clear_error_details();
      show_help_page(id, p);
      current_menu = MENU_MAIN;
      next_menu = static_cast<int16_t>(id);
      break;
    default:
      beep(p);
      break;
  }
  if (line_state == LINE_BREAK) {
    next_menu = MENU_MAIN;
    return;
  }
  if (remote_notice == 1) {
    report_chip_failure(p, *m);
    // The details are one more exchange: a FENK gone silent there is a broken link too.
    if (line_state == LINE_BREAK) {
      next_menu = MENU_MAIN;
      return;
    }
  }
  paint_prompt();
}

}  // namespace talveros
