/*
 * Plays keys into the Intel-Hex menu and checks the settings, the message line, the buffer and the
 * files written. Besides the final screen, one test searches the raw terminal output, because the
 * progress address is overwritten by the result message before the menu returns.
 */
#include "file_menus/intel_hex_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "formats/load_state.h"
#include "screen/menu_ids.h"
#include "testing/file_menu_test_support.h"
#include "testing/format_test_support.h"

namespace talveros {
namespace {

using IntelMenu = testing::FileMenuTest;
using testing::ihex;

TEST_F(IntelMenu, ScreenShowsNamesAndOffset) {
  set_field_text(p.input_file, "IN.HEX");
  set_field_text(p.output_file, "OUT.HEX");
  // A small value shows the leading zeros: 1FH must fill all five digits as 0001F.
  p.intel_offset = 0x1F;
  keys_in(MENU_INTEL, "");
  auto& s = screen();
  EXPECT_EQ(s.text(2, 3, 31), "Intel-Hex-Datei lesen/schreiben");
  EXPECT_TRUE(s.bold(2, 3));
  EXPECT_EQ(s.text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(s.text(7, 3, 32), "  3 = Input-Dateiname:   IN.HEX ");
  EXPECT_EQ(s.text(8, 3, 33), "  4 = Output-Dateiname:  OUT.HEX ");
  EXPECT_EQ(s.text(9, 3, 37), "  5 = Adress-Offset:     0001F   hex.");
  EXPECT_EQ(s.text(10, 3, 24), "  6 = Directory anzeigen");
  EXPECT_EQ(s.text(19, 3, 8), "Auswahl:");
  EXPECT_EQ(message(), "");
}

TEST_F(IntelMenu, ReadReportsOneLine) {
  // The data record's bytes add up to 03H + 01H + 02H + 03H = 09H, and the checksum F7H brings the
  // sum to 100H. The end record is needed too, as T1.HEX shows.
  dir.write_file("good.hex", ":03000000010203F7\r\n:00000001FF\r\n");
  mkdir("ADIR", 0755);
  // Each bad file has one fault. T1 lacks the end record. The checksum of T2 is right (01H + FFH +
  // 00H = 100H), so its lower-case digits are what is refused. T3 has FFH where FEH is due. T4
  // sets segment F000H, which is address F0000H, beyond the last byte 7FFFFH of a 512 KiB buffer.
  const struct {
    const char* name;
    std::string content;  // written to the file unless empty
    const char* message;
  } cases[] = {
      {"", "", "Kein Dateiname angegeben."},
      {"MISSING.HEX", "", "Datei nicht gefunden."},
      {"ADIR", "", "Datei nicht gefunden."},
      {"GOOD.HEX", "", "Einlesen beendet."},
      {"T1.HEX", ":0100000001FE\r\n", "Unerwartetes Ende der Hex-Datei."},
      {"T2.HEX", ":01000000ff00\r\n", "Hex-Formatfehler, Einlesen abgebrochen."},
      {"T3.HEX", ":0100000001FF\r\n:00000001FF\r\n", "Pruefsummenfehler, Einlesen abgebrochen."},
      {"T4.HEX", ihex(2, 0, {0xF0, 0}) + ihex(0, 0, {1}), "Ladeadresse groesser als Puffer, Einlesen abgebrochen."},
  };
  for (const auto& c : cases) {
    if (!c.content.empty()) dir.write_file(c.name, c.content);
    set_field_text(p.input_file, c.name);
    pc_buffer.write(0, 0);
    keys_in(MENU_INTEL, "1");
    EXPECT_EQ(message(), c.message) << c.name;
    if (std::string(c.name) == "GOOD.HEX") {
      EXPECT_EQ(pc_buffer.read(2), 3);
    }
  }
  // None of the cases above ends in a read error, so its text is checked directly.
  EXPECT_EQ(load_message(LOAD_FILE_ERROR), "Dateifehler, Einlesen abgebrochen.");
}

TEST_F(IntelMenu, ProgressAddressOnTheMessageLine) {
  std::string file;
  // Seventeen records of 16 bytes: the last one has address 16 * 16 = 100H.
  for (int i = 0; i < 17; ++i) file += ihex(0, static_cast<uint16_t>(i * 16), testing::counting(16));
  dir.write_file("P.HEX", file + ":00000001FF\r\n");
  set_field_text(p.input_file, "P.HEX");
  p.intel_offset = 0x30000;
  // Drops what was sent before, so that the searches below see only this run.
  term().take_output();
  keys_in(MENU_INTEL, "1");
  std::string out = term().take_output();
  EXPECT_NE(out.find("Ladeadresse: xxxxx hex. "), std::string::npos);
  // The cursor goes to row 21, column 16, and the address shown includes the offset: 30000H + 100H
  // = 30100H.
  EXPECT_NE(out.find("\x1b[21;16H30100"), std::string::npos);
  EXPECT_EQ(message(), "Einlesen beendet.");
}

TEST_F(IntelMenu, WriteAfterConfirmation) {
  // One case for each way a write can end: done, refused at the question, no name, not set up, and
  // failed while writing.
  const struct {
    const char* name;
    const char* keys;
    const char* message;
  } cases[] = {
      {"OUT.HEX", "2J", "Hex-Datei geschrieben."},
      {"NOT.HEX", "2N", ""},
      {"", "2j", "Kein Dateiname angegeben."},
      {"NODIR\\X.HEX", "2j", "Fehler beim Einrichten der Datei."},
      {"/DEV/FULL", "2j", "Fehler beim Schreiben."},
  };
  for (const auto& c : cases) {
    set_field_text(p.output_file, c.name);
    keys_in(MENU_INTEL, c.keys);
    EXPECT_EQ(message(), c.message) << c.name;
  }
  // The range gives the bytes 01, 02 and 03 at address 0. The cases after the first must not have
  // touched this file.
  EXPECT_EQ(dir.read_file("OUT.HEX"), ":03000000010203F7\r\n:00000001FF\r\n");
  EXPECT_FALSE(exists("NOT.HEX"));
  term().type("2");
  // The question is checked while it waits for its answer, because a refusal clears it and a write
  // replaces it.
  term().check([&] { EXPECT_EQ(message(), "Wollen Sie die Datei abspeichern (J/N) ?"); });
  enter_menu(MENU_INTEL);
}

TEST_F(IntelMenu, KeysEditTheSettings) {
  // After each \r the next character is a menu key again: "51fff8" is key 5 followed by the offset
  // 1fff8, whose digits may be lower case.
  keys_in(MENU_INTEL, "3in.hex\r4Out.Hex\r51fff8\r");
  EXPECT_EQ(field_text(p.input_file), "in.hex");  // names keep the case typed
  EXPECT_EQ(field_text(p.output_file), "Out.Hex");
  EXPECT_EQ(p.intel_offset, 0x1FFF8);
  EXPECT_EQ(screen().text(9, 28, 5), "1FFF8");
  keys_in(MENU_INTEL, "x");
  // A key without a function beeps once and stays in the menu; ESC leads back to the main menu.
  EXPECT_EQ(screen().bells(), 1);
  EXPECT_EQ(next_menu, MENU_INTEL);
  keys_in(MENU_INTEL, "\x1b");
  EXPECT_EQ(next_menu, MENU_MAIN);
}

}  // namespace
}  // namespace talveros
