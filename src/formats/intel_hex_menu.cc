/*
 * Connects the Intel-Hex reader and writer to a menu screen. intel_display paints the whole menu
 * once, then intel_key handles one key at a time, runs the chosen action and repaints the values.
 * Both work on the settings in the ParamBlock, from which the read and write functions take file
 * name, range and offset. The next screen is chosen through the shared next_menu.
 */
#include "formats/intel_hex_menu.h"

#include "app/app_state.h"
#include "app/directory_listing.h"
#include "app/help_pages.h"
#include "app/input_fields.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "formats/file_menu.h"
#include "formats/intel_hex_reader.h"
#include "formats/intel_hex_writer.h"
#include "formats/load_state.h"

namespace talveros {
namespace {

const MenuScreen INTEL_SCREEN = {7,
                                 {"Intel-Hex-Datei lesen/schreiben", "ESC = Hauptmenue", "  1 = Datei einlesen",
                                  "  2 = Datei abspeichern", "  3 = Input-Dateiname:  ", "  4 = Output-Dateiname: ",
                                  "  5 = Adress-Offset:             hex.", "  6 = Directory anzeigen"}};

void show_values(const ParamBlock& pb) {
  show_file_name(28, 7, field_text(pb.input_file));
  show_file_name(28, 8, field_text(pb.output_file));
  goto_xy(28, 9);
  // Masked to 20 bits so that the value fits its five digits; 123456H would show as 23456.
  console().printf("%05lX", static_cast<unsigned long>(static_cast<uint32_t>(pb.intel_offset) & 0xFFFFF));
  console().flush();
}

}  // namespace

void read_intel_hex(ParamBlock& pb) {
  auto in = open_input_file(pb);
  if (!in) return;
  show_message("Ladeadresse: xxxxx hex. ");
  // 16 is the column of the first x in the message just shown, and the progress address overwrites
  // the x's there. The order matters, as showing the message later would wipe the address.
  load_intel_hex(*in, pc_buffer, pb.buffer_size, pb.intel_offset, progress_at(16));
  // The loader has left its verdict in load_state, and the text for it replaces the address line.
  show_message(load_message(load_state));
}

void write_intel_hex(ParamBlock& pb) {
  auto out = create_output_file(pb);
  if (!out) return;
  show_message("Pufferadresse:   xxxxx hex. ");
  // The longer text puts the x's four columns further right than when reading, hence 20 and not
  // 16.
  bool written = write_intel_hex_records(*out, pc_buffer, pb.buf_start, pb.buf_end, pb.intel_offset, progress_at(20));
  finish_output(*out, written, "Hex-Datei geschrieben.");
}

void intel_display(ParamBlock& pb) {
  hide_cursor();
  show_message("Bitte warten ...                                                            ");
  paint_menu(INTEL_SCREEN);
  // Has to follow paint_menu, whose lines hold blanks where names and offset belong.
  show_values(pb);
  show_message("");
  paint_buffer_status(pb);
  paint_prompt();
}

void intel_key(KeyCode key, ParamBlock& pb) {
  hide_cursor();
  show_message("");
  // The default is to stay in this menu; ESC is the one key in the switch that sets another.
  next_menu = MENU_INTEL;
  switch (key) {
    case KEY_ESC: next_menu = MENU_MAIN; break;
    case '1': read_intel_hex(pb); break;
    case '2':
      // The output file is created only inside write_intel_hex, so a refused question leaves an
      // existing file untouched.
      if (confirm_write("Wollen Sie die Datei abspeichern (J/N) ?")) write_intel_hex(pb);
      break;
    case '3': set_field_text(pb.input_file, edit_text_field(28, 7, pb, 30)); break;
    case '4': set_field_text(pb.output_file, edit_text_field(28, 8, pb, 30)); break;
    case '5': pb.intel_offset = parse_hex(edit_text_field(28, 9, pb, 5).c_str()) & 0xFFFFF; break;
    case '6':
      list_directory(pb);
      // The listing has used the screen, so the fixed text is painted again here; status, values
      // and prompt follow after the switch for every key.
      paint_menu(INTEL_SCREEN);
      break;
    case '?':
      show_help_sequence({8, 37, 38}, pb);
      paint_menu(INTEL_SCREEN);
      break;
    default: beep(pb); break;
  }
  paint_buffer_status(pb);
  show_values(pb);
  paint_prompt();
}

}  // namespace talveros
