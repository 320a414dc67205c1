#include "buffer/buffer_params_menu.h"

#include <string>

#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/screen.h"
#include "screen/screen_text.h"

namespace talveros {
namespace {

// The gaps in these lines take the values painted later at VALUE_COL and MAX_ADDRESS_COL, so texts
// and columns have to be changed together.
const MenuScreen BUFFER_PARAMS_SCREEN = {
    8,
    {"Parameter aendern",
     "ESC = Hauptmenue",
     "  1 = Puffer-Startadresse:        hex.",
     "  2 = Puffer-Endadresse:          hex. (maximal       hex.)",
     "  3 = Puffer-Laenge:              hex.",
     "  4 = Input-Dateiname:                ",
     "  5 = Output-Dateiname:",
     "  6 = Schnittstelle:        1          (COM1 = 1; COM2 = 2)",
     "  7 = Ton:"}};

constexpr int VALUE_COL = 31;
constexpr int MAX_ADDRESS_COL = 51;
constexpr int FILE_NAME_LEN = 30;

// Five characters limit the result to FFFFFH. Parsing ends at the first character that is no hex
// digit, so "12G3" gives 12H and an empty field gives 0.
int32_t enter_hex(int row, const ParamBlock& p) {
  std::string text = edit_text_field(VALUE_COL, row, p, 5);
  return parse_hex(text.c_str());
}

// The limit comes first, then the end is pulled up if the start has passed it: 90000H in a buffer
// of 80000H bytes sets both to 7FFFFH.
void enter_start(ParamBlock& p) {
  int32_t size = p.buffer_size;
  int32_t start = enter_hex(5, p);
  if (start >= size) start = size - 1;
  p.buf_start = start;
  if (p.buf_start > p.buf_end) p.buf_end = p.buf_start;
}

// Mirror image of enter_start: an end below the start pulls the start down with it.
void enter_end(ParamBlock& p) {
  int32_t size = p.buffer_size;
  int32_t end = enter_hex(6, p);
  if (end >= size) end = size - 1;
  p.buf_end = end;
  if (p.buf_end < p.buf_start) p.buf_start = p.buf_end;
}

// The length keeps the start where it is and moves only the end; an end cut at the top of the
// buffer shows afterwards as the shorter length.
void enter_length(ParamBlock& p) {
  int32_t size = p.buffer_size;
  int32_t length = enter_hex(7, p);
  // A length of 0, also from an empty field, would put the end before the start.
  if (length < 1) length = 1;
  int32_t end = p.buf_start + length - 1;  // both at most FFFFFH: no overflow
  if (end >= size) end = size - 1;
  p.buf_end = end;
}

void enter_input_file(ParamBlock& p) {
  set_field_text(p.input_file, edit_name_field(VALUE_COL, 8, p, FILE_NAME_LEN));
}
void enter_output_file(ParamBlock& p) {
  set_field_text(p.output_file, edit_name_field(VALUE_COL, 9, p, FILE_NAME_LEN));
}
void enter_port(ParamBlock& p) { p.com_port = edit_text_field(VALUE_COL, 10, p, 1) == "2" ? 2 : 1; }
void toggle_beep(ParamBlock& p) { p.beep_on = p.beep_on == 0 ? 1 : 0; }

// The status lines repeat the range and the file names, so they have to follow each change too.
void paint_values_and_status(ParamBlock& p) {
  paint_buffer_params_values(p);
  paint_buffer_status(p);
}

constexpr MenuKey BUFFER_PARAMS_KEYS[] = {
    {.key = '1', .action = enter_start},       {.key = '2', .action = enter_end},
    {.key = '3', .action = enter_length},      {.key = '4', .action = enter_input_file},
    {.key = '5', .action = enter_output_file}, {.key = '6', .action = enter_port},
    {.key = '7', .action = toggle_beep},
};

}  // namespace

// Values are written over the old ones without clearing: addresses have a fixed width, and names
// are padded to 30 characters so that a short one covers a longer one.
void paint_buffer_params_values(ParamBlock& p) {
  Console& c = console();
  goto_xy(VALUE_COL, 5);
  c.printf("%05lX", static_cast<long>(p.buf_start));
  c.flush();
  goto_xy(VALUE_COL, 6);
  c.printf("%05lX", static_cast<long>(p.buf_end));
  goto_xy(MAX_ADDRESS_COL, 6);
  c.printf("%05lX", static_cast<long>(p.buffer_size) - 1);
  c.flush();
  goto_xy(VALUE_COL, 7);
  // Both limits belong to the range, hence the 1: 00000H to 007FFH is 00800H bytes.
  c.printf("%05lX", static_cast<long>(p.buf_end) - p.buf_start + 1);
  c.flush();
  goto_xy(VALUE_COL, 8);
  c.put(padded_name(field_text(p.input_file), FILE_NAME_LEN));
  c.flush();
  goto_xy(VALUE_COL, 9);
  c.put(padded_name(field_text(p.output_file), FILE_NAME_LEN));
  c.flush();
  // The serial code opens COM1 for 1 and COM2 for every other value: show the port in effect.
  goto_xy(VALUE_COL, 10);
  c.put(p.com_port == 1 ? "1" : "2");
  c.flush();
  goto_xy(VALUE_COL, 11);
  c.put(p.beep_on != 0 ? "ein" : "aus");
  c.flush();
}

const Menu buffer_params_menu = {
    .id = MENU_PARAMS,
    .screen = &BUFFER_PARAMS_SCREEN,
    .help = {9},
    .show = paint_values_and_status,
    .refresh = paint_values_and_status,
    .keys = BUFFER_PARAMS_KEYS,
    .other_keys = ignore_key,  // no meaning here, and no beep either
};

}  // namespace talveros
