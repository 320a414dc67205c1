#include "print/print_menu.h"

#include <string>

#include "app/app_state.h"
#include "app/help_pages.h"
#include "app/input_fields.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "app/screen_text.h"
#include "platform/printer_device.h"
#include "print/buffer_dump.h"
#include "print/chip_list_printout.h"

namespace talveros {

const MenuScreen PRINT_SCREEN = {
    8,
    {"Drucken",
     "ESC = Hauptmenue",
     "",
     "  1 = Puffer drucken",
     "  2 = Gesamte Schaltkreisliste drucken",
     "  3 = Anwenderschaltkreisliste drucken",
     "",
     "  4 = Druckername     :        (PRN, LPT1, LPT2, LPT3, COM1, COM2)",
     "  5 = Zeilen pro Seite: xxx    (0 = kein Seitenvorschub)"}};

namespace {

constexpr int VALUE_COL = 27;
constexpr int NAME_ROW = 10;
constexpr int LINES_ROW = 11;
constexpr int HELP_PAGE = 2;
constexpr int HELP_PAGE_MORE = 33;

void enter_printer_name(ParamBlock& p) {
  std::string text = edit_text_field(VALUE_COL, NAME_ROW, p, 4);
  // Only the six device names are kept; the typed text must be one of them as it stands.
  set_field_text(p.printer_name, printer_device_name(text) == text ? text : "");
}

void enter_lines_per_page(ParamBlock& p) {
  std::string text = edit_text_field(VALUE_COL, LINES_ROW, p, 3);
  p.lines_per_page = parse_decimal(text.c_str());
}

}  // namespace

int16_t parse_decimal(const char* text) {
  const char* s = text;
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    if (value < 100000) value = value * 10 + (*s - '0');
  }
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  if (value < INT16_MIN) value = INT16_MIN;
  return static_cast<int16_t>(value);
}

void paint_print_values(ParamBlock& p) {
  int16_t lines = p.lines_per_page;
  if (lines < 0 || lines > 999) p.lines_per_page = 0;
  Console& c = console();
  goto_xy(VALUE_COL, NAME_ROW);
  c.put("    ");
  goto_xy(VALUE_COL, NAME_ROW);
  // A loaded record may hold anything in the name area: no control codes reach the terminal.
  c.put(padded_name(field_text(p.printer_name), 0));
  c.flush();
  goto_xy(VALUE_COL, LINES_ROW);
  c.printf("%3d", static_cast<int>(p.lines_per_page));
  c.flush();
}

void print_display(ParamBlock& p) {
  paint_menu(PRINT_SCREEN);
  paint_print_values(p);
  show_message("");
  paint_buffer_status(p);
  paint_prompt();
}

void print_key(KeyCode key, ParamBlock& p) {
  show_message("");
  next_menu = MENU_PRINT;
  switch (key) {
    case KEY_ESC:
      show_message("");
      next_menu = MENU_MAIN;
      break;
    case '?':
      if (show_help_page_more(HELP_PAGE, p) == KEY_SPACE) show_help_page(HELP_PAGE_MORE, p);
      paint_menu(PRINT_SCREEN);
      break;
    case '1':
      print_buffer(p);
      break;
    case '2':
    case '3':
      if (!print_device_chip_list(p, key == '2' ? ChipList::FULL : ChipList::USER)) {
        next_menu = MENU_MAIN;  // the main loop reports the broken connection
        return;
      }
      break;
    case '4':
      enter_printer_name(p);
      break;
    case '5':
      enter_lines_per_page(p);
      break;
    default:
      beep(p);
      break;
  }
  paint_buffer_status(p);
  paint_print_values(p);
  paint_prompt();
}

}  // namespace talveros
