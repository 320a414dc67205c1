/*
 * Loads Intel-Hex files into the buffer and writes the working range out as such a file, with
 * intel_offset handed to both directions. Reading is given the whole buffer size, while writing is
 * limited to buf_start and buf_end. The progress function overwrites the x characters of the
 * message shown just before the transfer, so that message has to come first.
 */
#include "file_menus/intel_hex_menu.h"

#include "file_menus/file_menu.h"
#include "formats/intel_hex_reader.h"
#include "formats/intel_hex_writer.h"
#include "formats/load_state.h"
#include "model/app_state.h"
#include "screen/directory_listing.h"
#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace talveros {
namespace {

// The lines after the title start at row 4, which puts the names on rows 7 and 8 and the offset on
// row 9. The blanks in the offset line leave room for five digits from column 28.
const MenuScreen INTEL_SCREEN = {7,
                                 {"Intel-Hex-Datei lesen/schreiben", "ESC = Hauptmenue", "  1 = Datei einlesen",
                                  "  2 = Datei abspeichern", "  3 = Input-Dateiname:  ", "  4 = Output-Dateiname: ",
                                  "  5 = Adress-Offset:             hex.", "  6 = Directory anzeigen"}};

void show_values(const ParamBlock& pb) {
  show_file_name(28, 7, field_text(pb.input_file));
  show_file_name(28, 8, field_text(pb.output_file));
  goto_xy(28, 9);
  // The mask keeps the output at five digits, the width of the field: 123456H would show as 23456.
  // The cast makes a negative value plain bits first.
  console().printf("%05lX", static_cast<unsigned long>(static_cast<uint32_t>(pb.intel_offset) & 0xFFFFF));
  console().flush();
}

}  // namespace

void read_intel_hex(ParamBlock& pb) {
  auto in = open_input_file(pb);
  if (!in) return;
  show_message("Ladeadresse: xxxxx hex. ");
  // Messages begin at column 3 and "Ladeadresse: " has 13 characters, so the x characters start at
  // column 16. A changed text needs a changed column.
  load_intel_hex(*in, pc_buffer, pb.buffer_size, pb.intel_offset, progress_at(16));
  // The outcome is taken from the shared load_state, so it has to be read before another load can
  // change it.
  show_message(load_message(load_state));
}

void write_intel_hex(ParamBlock& pb) {
  auto out = create_output_file(pb);
  if (!out) return;
  show_message("Pufferadresse:   xxxxx hex. ");
  // The 17 characters before the x characters put the address at column 20.
  bool written = write_intel_hex_records(*out, pc_buffer, pb.buf_start, pb.buf_end, pb.intel_offset, progress_at(20));
  finish_output(*out, written, "Hex-Datei geschrieben.");
}

namespace {

void paint_values_and_status(ParamBlock& pb) {
  paint_buffer_status(pb);
  show_values(pb);
}

void enter_input_name(ParamBlock& pb) { set_field_text(pb.input_file, edit_name_field(28, 7, pb, 30)); }
void enter_output_name(ParamBlock& pb) { set_field_text(pb.output_file, edit_name_field(28, 8, pb, 30)); }
// Five hexadecimal digits make 20 bits, the same limit that show_values paints: "1fff8" is stored
// as 1FFF8H.
void enter_offset(ParamBlock& pb) { pb.intel_offset = parse_hex(edit_text_field(28, 9, pb, 5).c_str()) & 0xFFFFF; }

constexpr MenuKey INTEL_KEYS[] = {
    {.key = '1', .action = read_intel_hex},
    {.key = '2',
     .action = [](ParamBlock& pb) {
       if (confirm_write("Wollen Sie die Datei abspeichern (J/N) ?")) write_intel_hex(pb);
     }},
    {.key = '3', .action = enter_input_name},
    {.key = '4', .action = enter_output_name},
    {.key = '5', .action = enter_offset},
    {.key = '6',
     .action = [](ParamBlock& pb) {
       list_directory(pb);
       paint_menu(INTEL_SCREEN);
     }},
};

}  // namespace

// The help pages appear in the order given here, the space bar leading from one to the next.
const Menu intel_hex_menu = {
    .id = MENU_INTEL,
    .screen = &INTEL_SCREEN,
    .help = {8, 37, 38},
    .show = paint_values_and_status,
    .refresh = paint_values_and_status,
    .keys = INTEL_KEYS,
    .painting_notice = "Bitte warten ...                                                            ",
};

}  // namespace talveros
