/*
 * Reads and writes Motorola S-record files, whose S1, S2 and S3 data records carry addresses of
 * 16, 24 and 32 bits. Each type has an offset of its own in the parameter block. Reading hands
 * over all three, since the file decides which types occur; writing goes through write_s1,
 * write_s2 or write_s3, which pick the type and its offset and ask for confirmation before
 * write_srecord creates the file.
 */
#include "file_menus/srecord_menu.h"

#include "file_menus/file_menu.h"
#include "formats/load_state.h"
#include "formats/srecord_reader.h"
#include "formats/srecord_writer.h"
#include "model/app_state.h"
#include "screen/directory_listing.h"
#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace talveros {
namespace {

// The number again leaves out the title: 11 for twelve strings. Rows count from 4 for the ESC
// line, so the offsets stand on rows 9 to 11 and the names on 12 and 13; show_values and the enter
// functions rely on these rows.
const MenuScreen SREC_SCREEN = {11,
                                {"Motorola S-Format lesen/schreiben", "ESC = Hauptmenue",
                                 "  1 = S1-,S2-,S3-, Datei einlesen", "  2 = S1-Datei abspeichern",
                                 "  3 = S2-Datei abspeichern", "  4 = S3-Datei abspeichern",
                                 "  5 = Adress-Offset-S1:              hex.",
                                 "  6 = Adress-Offset-S2:              hex.",
                                 "  7 = Adress-Offset-S3:              hex.", "  8 = Input-Dateiname:  ",
                                 "  9 = Output-Dateiname: ", "  A = Directory anzeigen"}};

constexpr const char* WRITE_QUESTION = "Wollen Sie die Datei abspeichern (J/N) ?";

// The three offsets end in the same column: 34 + 5, 33 + 6 and 31 + 8 all give 39, the blank
// before "hex.".
void show_values(const ParamBlock& pb) {
  Console& c = console();
  goto_xy(34, 9);
  // Five digits, although S1 addresses have four: an offset such as 10000H stays visible as the
  // reason why write_s1 refuses it.
  c.printf("%05lX", static_cast<unsigned long>(static_cast<uint32_t>(pb.s1_offset) & 0xFFFFF));
  goto_xy(33, 10);
  c.printf("%06lX", static_cast<unsigned long>(static_cast<uint32_t>(pb.s2_offset) & 0xFFFFFF));
  goto_xy(31, 11);
  // All 32 bits are shown, so there is no mask. Without the cast to uint32_t a negative value
  // would be sign-extended where long has 64 bits, and 80000000H would print as sixteen digits.
  c.printf("%08lX", static_cast<unsigned long>(static_cast<uint32_t>(pb.s3_offset)));
  c.flush();
  show_file_name(31, 12, field_text(pb.input_file));
  show_file_name(31, 13, field_text(pb.output_file));
}

}  // namespace

void read_srecord(ParamBlock& pb) {
  auto in = open_input_file(pb);
  if (!in) return;
  show_message("Ladeadresse: xxxxx hex. ");
  SrecordOffsets offsets{static_cast<uint32_t>(pb.s1_offset), static_cast<uint32_t>(pb.s2_offset),
                         static_cast<uint32_t>(pb.s3_offset)};
  // Loading may fill the whole buffer, not only the working range. Column 16 is where the x
  // characters of the message start.
  load_srecord(*in, pc_buffer, pb.buffer_size, offsets, progress_at(16));
  show_message(load_message(load_state));
}

// kind is the record type, 1 to 3. The caller must pass a first_address that fits that type's
// address width, because nothing here checks or masks it.
void write_srecord(ParamBlock& pb, int kind, uint32_t first_address) {
  auto out = create_output_file(pb);
  if (!out) return;
  show_message("Pufferadresse:   xxxxx hex. ");
  bool written = write_srecord_records(*out, pc_buffer, pb.buf_start, pb.buf_end, kind, first_address, progress_at(20));
  finish_output(*out, written, "Hex-Datei geschrieben.");
}

namespace {

void paint_values_and_status(ParamBlock& pb) {
  paint_buffer_status(pb);
  show_values(pb);
}

// S1 records carry 16-bit addresses: an offset beyond FFFFH cannot be written as S1.
void write_s1(ParamBlock& pb) {
  // Tested before the question, so nobody confirms a write that cannot take place. The comparison
  // is unsigned, so a negative offset is refused as well; FFFFH still passes.
  if (static_cast<uint32_t>(pb.s1_offset) > 0xFFFF) {
    show_message("Ungueltige Speicheradresse (max. 0FFFF hex im S1-Format zulaessig) !");
  } else if (confirm_write(WRITE_QUESTION)) {
    write_srecord(pb, 1, static_cast<uint32_t>(pb.s1_offset));
  }
}

void write_s2(ParamBlock& pb) {
  // The mask cuts the offset to the 24 bits an S2 address can hold, the same six digits that
  // show_values paints.
  if (confirm_write(WRITE_QUESTION)) write_srecord(pb, 2, static_cast<uint32_t>(pb.s2_offset) & 0xFFFFFF);
}

void write_s3(ParamBlock& pb) {
  if (confirm_write(WRITE_QUESTION)) write_srecord(pb, 3, static_cast<uint32_t>(pb.s3_offset));
}

// The field positions and digit counts of these three functions repeat those of show_values and
// have to change together with them. Five digits are accepted here, so the S1 limit of FFFFH is
// left to write_s1.
void enter_s1_offset(ParamBlock& pb) { pb.s1_offset = parse_hex(edit_text_field(34, 9, pb, 5).c_str()) & 0xFFFFF; }
void enter_s2_offset(ParamBlock& pb) { pb.s2_offset = parse_hex(edit_text_field(33, 10, pb, 6).c_str()) & 0xFFFFFF; }
// Eight digits fill all 32 bits, so no mask is needed; the users of s3_offset cast it back to
// unsigned.
void enter_s3_offset(ParamBlock& pb) { pb.s3_offset = parse_hex(edit_text_field(31, 11, pb, 8).c_str()); }
void enter_input_name(ParamBlock& pb) { set_field_text(pb.input_file, edit_name_field(31, 12, pb, 30)); }
void enter_output_name(ParamBlock& pb) { set_field_text(pb.output_file, edit_name_field(31, 13, pb, 30)); }

constexpr MenuKey SREC_KEYS[] = {
    {.key = '1', .action = read_srecord},
    {.key = '2', .action = write_s1},
    {.key = '3', .action = write_s2},
    {.key = '4', .action = write_s3},
    {.key = '5', .action = enter_s1_offset},
    {.key = '6', .action = enter_s2_offset},
    {.key = '7', .action = enter_s3_offset},
    {.key = '8', .action = enter_input_name},
    {.key = '9', .action = enter_output_name},
    {.key = 'A',
     .action = [](ParamBlock& pb) {
       list_directory(pb);
       // The menu text is painted again after the directory listing returns.
       paint_menu(SREC_SCREEN);
     }},
};

}  // namespace

// The four help pages are shown in this order, one after the other with the space bar.
const Menu srecord_menu = {
    .id = MENU_SREC,
    .screen = &SREC_SCREEN,
    .help = {6, 34, 35, 36},
    .show = paint_values_and_status,
    .refresh = paint_values_and_status,
    .keys = SREC_KEYS,
    .painting_notice = "Bitte warten ...                                                            ",
};

}  // namespace talveros
