/*
 * Paints the fixed layout of an 80 x 25 text screen (frame, menus, status rows, messages) through
 * the one shared console. The painters hold no state of their own; what carries over between them
 * is the console's cursor and attributes, so each places the cursor before it writes and goes back
 * to plain text after bold or reverse. Painters that clear rows have to run before those that only
 * add fields to them: the frame first, then labels, then values. Drawing collects in the console,
 * and a flush lets it reach the terminal.
 */
#include "screen/screen.h"

#include <string>

#include "screen/screen_text.h"

namespace talveros {
namespace {

// CP437 codes of the double-line frame; the console turns them into Unicode, so 0xC9 arrives as ╔.
constexpr uint8_t BOX_TOP_LEFT = 0xC9, BOX_TOP_RIGHT = 0xBB, BOX_BOTTOM_LEFT = 0xC8,
                  BOX_BOTTOM_RIGHT = 0xBC, BOX_HORIZONTAL = 0xCD, BOX_VERTICAL = 0xBA,
                  BOX_LEFT_JOIN = 0xCC, BOX_RIGHT_JOIN = 0xB9, BOX_UP_JOIN = 0xCA;

// Draws 1 + 77 + 1 = 79 cells from wherever the cursor is, so it must stand in column 1; column 80
// then stays unwritten.
void border(uint8_t left, uint8_t right) {
  Console& c = console();
  c.put_char(left);
  c.put(std::string(77, static_cast<char>(BOX_HORIZONTAL)));
  c.put_char(right);
}

void put_at(int col, int row, std::string_view text) {
  goto_xy(col, row);
  console().put(text);
}

}  // namespace

// Column first and both counted from 1, whereas the grid below takes row first and counts from 0:
// (3, 5) is cell row 4, column 2.
void goto_xy(int col, int row) { console().move_to(col, row); }
// ORed into the attributes in effect, so bold and reverse add up; only set_normal takes them away,
// and it takes both.
void set_reverse() { console().set_attributes(console().attributes() | CELL_REVERSE); }
void set_bold() { console().set_attributes(console().attributes() | CELL_BOLD); }
void set_normal() { console().set_attributes(0); }
void hide_cursor() { console().show_cursor(false); }
void show_cursor() { console().show_cursor(true); }

void put_key_legend(std::initializer_list<KeyLegend> legend) {
  Console& c = console();
  for (const KeyLegend& item : legend) {
    set_reverse();
    c.put(item.key);
    set_normal();
    c.put(item.text);
  }
}

void put_reverse_glyph(uint8_t code) {
  set_reverse();
  console().put_glyph(code);
  set_normal();
}

// Clearing to the end of the row wipes the right border too, hence both verticals are drawn again.
void clear_row(int row) {
  Console& c = console();
  c.move_to(1, row);
  c.clear_to_end_of_row();
  c.put_char(BOX_VERTICAL);
  c.move_to(79, row);
  c.put_char(BOX_VERTICAL);
  c.flush();
}

void paint_divider(int row) {
  goto_xy(1, row);
  border(BOX_LEFT_JOIN, BOX_RIGHT_JOIN);
  console().flush();
}

void paint_frame() {
  Console& c = console();
  c.clear_screen();
  // Needs no placement, as clear_screen leaves the cursor at the top left.
  border(BOX_TOP_LEFT, BOX_TOP_RIGHT);
  clear_row(2);
  paint_divider(3);
  for (int row = 4; row <= 19; ++row) clear_row(row);
  paint_divider(20);
  clear_row(21);
  paint_divider(22);
  clear_row(23);
  clear_row(24);
  goto_xy(1, 25);
  border(BOX_BOTTOM_LEFT, BOX_BOTTOM_RIGHT);
  c.flush();
}

void show_message(std::string_view text) {
  clear_row(MESSAGE_ROW);
  goto_xy(3, MESSAGE_ROW);
  // Written as data: a text from outside (a port's name, a device's reply) may hold control
  // characters, which are shown as '?' instead of acting on the terminal.
  console().put(padded_name(text.substr(0, 76), 0));
  console().flush();
}

void paint_prompt() {
  put_at(12, PROMPT_ROW, " ");
  put_at(3, PROMPT_ROW, "Auswahl:   (? = Hilfsinformationen)");
  goto_xy(12, PROMPT_ROW);
  show_cursor();
  console().flush();
}

void clear_menu_area() {
  // Blanks columns 2 to 39 only, so the banner from column 40 on survives a menu change.
  put_at(2, 2, std::string(38, ' '));
  for (int row = 4; row <= 19; ++row) clear_row(row);
}

void paint_menu_over(const MenuScreen& screen) {
  Console& c = console();
  goto_xy(3, 2);
  set_bold();
  if (screen.lines[0]) c.put(screen.lines[0]);
  set_normal();
  c.flush();
  for (int i = 1; i <= screen.count && i < 20; ++i) {
    goto_xy(3, i + 3);
    if (screen.lines[i]) c.put(screen.lines[i]);
  }
  c.flush();
}

void paint_menu(const MenuScreen& screen) {
  clear_menu_area();
  paint_menu_over(screen);
}

namespace {

// The working range and its length on the status rows, with the file names beside them where the
// status shows them.
void paint_working_range(const ParamBlock& p, bool with_files) {
  Console& c = console();
  clear_row(23);
  clear_row(24);
  put_at(3, 23, "Puffer:");
  if (with_files) put_at(40, 23, "Input :");
  put_at(3, 24, "Laenge:");
  if (with_files) put_at(40, 24, "Output:");
  set_bold();
  goto_xy(11, 23);
  c.printf("%05lX - %05lX", static_cast<long>(p.buf_start), static_cast<long>(p.buf_end));
  if (with_files) put_at(48, 23, padded_name(field_text(p.input_file), 0));
  // Column 19 puts the length right under the end address: 11 + 5 digits + 3 for " - ".
  goto_xy(19, 24);
  // Both ends belong to the range, hence the + 1: 00000 to 01FFF gives 02000.
  c.printf("%05lX", static_cast<long>(p.buf_end) - p.buf_start + 1);
  if (with_files) put_at(48, 24, padded_name(field_text(p.output_file), 0));
  set_normal();
}

}  // namespace

void paint_buffer_status(const ParamBlock& p) {
  paint_working_range(p, true);
  console().flush();
}

// Clears both status rows whole, so paint_split_labels, which clears nothing, has to come after
// it.
void paint_chip_status_labels(const ParamBlock&) {
  clear_row(23);
  clear_row(24);
  put_at(3, 23, "Schaltkreis-Typ:   ");
  put_at(3, 24, "Typ-Adressbereich: ");
  console().flush();
}

void paint_split_labels(const ParamBlock&) {
  put_at(38, 23, "Splitt-Funktion:  ");
  put_at(38, 24, "RAM-Startadresse: ");
  console().flush();
}

void paint_bitops_status(const ParamBlock& p) {
  Console& c = console();
  paint_working_range(p, false);
  goto_xy(28, 23);
  // The extra blank before F5's "=" makes up for the longer name F10 below, so the two signs line
  // up in column 73.
  put_key_legend({{"F1", " = COPY  "}, {"F2", " = ADD  "}, {"F3", " = SHL  "}, {"F4", " = OR   "},
                  {"F5", "  = XOR"}});
  goto_xy(28, 24);
  put_key_legend({{"F6", " = FILL  "}, {"F7", " = SUB  "}, {"F8", " = SHR  "}, {"F9", " = AND  "},
                  {"F10", " = INV"}});
  c.flush();
}

void paint_editor_legend(const ParamBlock&) {
  Console& c = console();
  clear_row(23);
  clear_row(24);
  goto_xy(3, 23);
  // The widths are tied to paint_editor_values: the blank brackets after F1 start at column 43 and
  // the open one after F2 ends in column 71, where the values at 43 and 72 fit in.
  put_key_legend({{"ESC", " = Hauptmenue   "}, {"F1", " = Anfangsadresse (     )   "}, {"F2", " = Anzeigeformat ("}});
  goto_xy(3, 24);
  put_key_legend({{"Home", " "}, {"End", " "}, {"PgUp", " "}, {"PgDn", " "}});
  // The arrows are glyphs: 18H to 1BH have no picture as bytes.
  put_reverse_glyph(0x18);
  c.put(" ");
  put_reverse_glyph(0x19);
  c.put(" ");
  put_reverse_glyph(0x1B);
  c.put(" ");
  put_reverse_glyph(0x1A);
  c.put(" = Cursor bewegen      ");
  put_at(62, 24, " = Dateneingabe");
  c.flush();
}

void paint_editor_values(const ParamBlock& p) {
  Console& c = console();
  // The start address and the format's name in bold, inside the legend's brackets.
  goto_xy(43, 23);
  set_bold();
  c.printf("%05lX", static_cast<long>(p.edit_top));
  goto_xy(72, 23);
  switch (p.edit_format) {
    case 0:
      c.put("HEX");
      set_normal();
      // The two blanks wipe what a longer "ASCII)" left in columns 76 and 77.
      c.put(")  ");
      goto_xy(52, 24);
      put_key_legend({{"0", ".."}, {"9", ", "}, {"A", ".."}, {"F", ""}});
      break;
    case 1:
      c.put("DEZ");
      set_normal();
      c.put(")  ");
      goto_xy(52, 24);
      // Padded to ten columns (52 to 61) like the other formats' key ranges, so the old range is
      // overwritten and the text from column 62 stays.
      put_key_legend({{"0", ".."}, {"9", "      "}});
      break;
    case 2:
      c.put("ASCII");
      set_normal();
      c.put(")");
      put_at(52, 24, "[20H..7FH]");
      break;
    default:
      c.put("?????");
      set_normal();
      c.put(")");
      break;
  }
  c.flush();
}

// Drawn into the standing frame: it joins the divider on row 20 and, after 36 horizontals in
// columns 43 to 78, the right border in column 79. Clearing the menu area wipes its rows 16 to 19.
void paint_data_box() {
  Console& c = console();
  goto_xy(42, 20);
  c.put_char(BOX_UP_JOIN);
  for (int row = 19; row >= 17; --row) {
    goto_xy(42, row);
    c.put_char(BOX_VERTICAL);
  }
  goto_xy(42, 16);
  c.put_char(BOX_TOP_LEFT);
  c.put(std::string(36, static_cast<char>(BOX_HORIZONTAL)));
  c.put_char(BOX_RIGHT_JOIN);
  c.flush();
  put_at(60, 17, "Daten:   Adresse:  ");
  c.flush();
  put_at(43, 18, " RAM:");
  c.flush();
  put_at(43, 19, " Schaltkreis:");
  c.flush();
}

void paint_banner() {
  put_at(40, 2, " TALVEROS EPROM-Datenstation 1.0 2026");
  console().flush();
}

void beep(const ParamBlock& p) {
  if (p.beep_on == 0) return;
  console().bell();
  console().flush();
}

// A key wait sends the waiting picture at once, whereas a flush may hold it back until the update
// interval is over.
KeyCode read_key() { return console().read_key(); }

}  // namespace talveros
