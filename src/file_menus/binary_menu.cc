/*
 * Moves raw bytes between a file and the range buf_start to buf_end, and ties these transfers to
 * the keys of a menu. The key actions work on the ParamBlock, which also holds the file names that
 * the painting functions show. Both transfers stop at a null stream without a message of their
 * own, because the open helpers have already reported the reason.
 */
#include "file_menus/binary_menu.h"

#include "file_menus/file_menu.h"
#include "formats/binary_file.h"
#include "model/app_state.h"
#include "screen/directory_listing.h"
#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace talveros {
namespace {

// The number leaves out the title: 6 for seven strings. The title goes to row 2 and the other
// lines start at row 4, so the two name lines land on rows 7 and 8, where show_names writes behind
// them. A line inserted above them moves these rows.
const MenuScreen BINARY_SCREEN = {6,
                                  {"Binaerdatei lesen/schreiben", "ESC = Hauptmenue", "  1 = Datei einlesen",
                                   "  2 = Datei abspeichern", "  3 = Input-Dateiname:", "  4 = Output-Dateiname:",
                                   "  5 = Directory anzeigen"}};

void show_names(const ParamBlock& pb) {
  show_file_name(28, 7, field_text(pb.input_file));
  show_file_name(28, 8, field_text(pb.output_file));
}

}  // namespace

void read_binary(ParamBlock& pb) {
  auto in = open_input_file(pb);
  if (!in) return;
  show_message("Daten werden gelesen...");
  // A file that just fits ends as DONE; BUFFER_FULL means that bytes were left over. With 100H to
  // 103H, four bytes are DONE and a fifth gives BUFFER_FULL.
  switch (load_binary(*in, pc_buffer, pb.buf_start, pb.buf_end)) {
    case BinaryLoad::DONE: show_message("Einlesen beendet."); break;
    case BinaryLoad::BUFFER_FULL: show_message("Puffer voll, Einlesen beendet."); break;
    case BinaryLoad::FILE_ERROR: show_message("Dateifehler, Einlesen abgebrochen."); break;
  }
}

void write_binary(ParamBlock& pb) {
  auto out = create_output_file(pb);
  if (!out) return;
  show_message("Daten werden geschrieben...");
  // The bytes are written while the arguments are evaluated, so finish_output already knows
  // whether to complete or discard the file.
  finish_output(*out, write_binary_bytes(*out, pc_buffer, pb.buf_start, pb.buf_end), "Datei geschrieben.");
}

namespace {

void paint_names_and_status(ParamBlock& pb) {
  paint_buffer_status(pb);
  show_names(pb);
}

// Column, row and width must match show_names, or the edited name and the painted one would not
// cover each other.
void enter_input_name(ParamBlock& pb) { set_field_text(pb.input_file, edit_name_field(28, 7, pb, 30)); }
void enter_output_name(ParamBlock& pb) { set_field_text(pb.output_file, edit_name_field(28, 8, pb, 30)); }

constexpr MenuKey BINARY_KEYS[] = {
    {.key = '1', .action = read_binary},
    {.key = '2',
     .action = [](ParamBlock& pb) {
       if (confirm_write("Wollen Sie die Datei abspeichern (J/N) ? ")) write_binary(pb);
     }},
    {.key = '3', .action = enter_input_name},
    {.key = '4', .action = enter_output_name},
    {.key = '5',
     .action = [](ParamBlock& pb) {
       list_directory(pb);
       paint_menu(BINARY_SCREEN);
     }},
};

}  // namespace

const Menu binary_menu = {
    .id = MENU_BINARY,
    .screen = &BINARY_SCREEN,
    .help = {5},
    .show = paint_names_and_status,
    .refresh = paint_names_and_status,
    .keys = BINARY_KEYS,
};

}  // namespace talveros
