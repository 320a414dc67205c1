#include "print/print_menu.h"

#include <string>

#include "model/app_state.h"
#include "platform/printer_device.h"
#include "print/buffer_dump.h"
#include "print/chip_list_printout.h"
#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/screen.h"
#include "screen/screen_text.h"

namespace talveros {
namespace {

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

constexpr int VALUE_COL = 27;
constexpr int NAME_ROW = 10;
constexpr int LINES_ROW = 11;

void enter_printer_name(ParamBlock& p) {
  std::string text = edit_text_field(VALUE_COL, NAME_ROW, p, 4);
  // Only the six device names are kept; the typed text must be one of them as it stands.
  set_field_text(p.printer_name, printer_device_name(text) == text ? text : "");
}

void enter_lines_per_page(ParamBlock& p) {
  std::string text = edit_text_field(VALUE_COL, LINES_ROW, p, 3);
  p.lines_per_page = parse_decimal(text.c_str());
}

// A broken connection sends the user to the main menu, which reports it.
void print_list(ParamBlock& p, ChipList list) {
  if (!print_device_chip_list(p, list)) next_menu = MENU_MAIN;
}

void paint_values_and_status(ParamBlock& p) {
  paint_print_values(p);
  paint_buffer_status(p);
}

constexpr MenuKey PRINT_KEYS[] = {
    {.key = '1', .action = print_buffer},
    {.key = '2', .action = [](ParamBlock& p) { print_list(p, ChipList::FULL); }},
    {.key = '3', .action = [](ParamBlock& p) { print_list(p, ChipList::USER); }},
    {.key = '4', .action = enter_printer_name},
    {.key = '5', .action = enter_lines_per_page},
};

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

// Unlike most menus, its keys leave the cursor shown.
const Menu print_menu = {
    .id = MENU_PRINT,
    .screen = &PRINT_SCREEN,
    .help = {2, 33},
    .show = paint_values_and_status,
    .refresh = paint_values_and_status,
    .keys = PRINT_KEYS,
    .key_cursor = KeyCursor::UNTOUCHED,
};

}  // namespace talveros
