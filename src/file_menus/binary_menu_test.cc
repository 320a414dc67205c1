/*
 * Runs the binary menu with scripted keys and checks what a user would find afterwards: the
 * screen, the message line, the buffer and the files. The settings are put straight into the
 * parameter block before the keys are played.
 */
#include "file_menus/binary_menu.h"

#include <gtest/gtest.h>

#include "screen/menu_ids.h"
#include "testing/file_menu_test_support.h"

namespace talveros {
namespace {

using BinaryMenu = testing::FileMenuTest;

TEST_F(BinaryMenu, ScreenShowsTheNames) {
  set_field_text(p.input_file, "IN.BIN");
  keys_in(MENU_BINARY, "");
  EXPECT_EQ(screen().text(2, 3, 27), "Binaerdatei lesen/schreiben");
  EXPECT_EQ(screen().text(7, 3, 31), "  3 = Input-Dateiname:   IN.BIN");
  EXPECT_EQ(screen().text(9, 3, 24), "  5 = Directory anzeigen");
}

// The contents hold CR, LF and 1AH, which a text-mode read could translate or take for the end of
// the file; they must arrive unchanged.
TEST_F(BinaryMenu, ReadIntoTheWorkingRange) {
  p.buf_start = 0x100;
  p.buf_end = 0x103;
  const struct {
    const char* name;
    std::string content;
    const char* message;
    int stored;  // bytes of the file found in the range
  } cases[] = {
      {"EMPTY.BIN", "", "Einlesen beendet.", 0},
      {"EXACT.BIN", "\x0d\x0a\x1a\x04", "Einlesen beendet.", 4},
      {"LONGER.BIN", "\x0d\x0a\x1a\x04\x05", "Puffer voll, Einlesen beendet.", 4},
      {"SHORT.BIN", "\x0d", "Einlesen beendet.", 1},
  };
  for (const auto& c : cases) {
    dir.write_file(c.name, c.content);
    // The marker EEH covers the four bytes of the range and one more, so the loop below sees both
    // a byte left unfilled and a write beyond 103H.
    for (int a = 0x100; a <= 0x104; ++a) pc_buffer.write(a, 0xEE);
    set_field_text(p.input_file, c.name);
    keys_in(MENU_BINARY, "1");
    EXPECT_EQ(message(), c.message) << c.name;
    for (int i = 0; i < 5; ++i) {
      int expected = i < c.stored ? static_cast<uint8_t>(c.content[static_cast<size_t>(i)]) : 0xEE;
      EXPECT_EQ(pc_buffer.read(0x100 + i), expected) << c.name << " byte " << i;
    }
  }
  set_field_text(p.input_file, "NONE.BIN");
  keys_in(MENU_BINARY, "1");
  EXPECT_EQ(message(), "Datei nicht gefunden.");
}

TEST_F(BinaryMenu, WriteTheWorkingRange) {
  dir.write_file("out.bin", "old contents, longer");
  // Both ends belong to the range, so start = end = 4 writes exactly one byte. The longer old
  // contents must be gone completely.
  p.buf_start = p.buf_end = 4;
  set_field_text(p.output_file, "OUT.BIN");  // a DOS name reuses the file of any case
  keys_in(MENU_BINARY, "2J");
  EXPECT_EQ(message(), "Datei geschrieben.");
  EXPECT_EQ(dir.read_file("out.bin"), "\x05");
  // A key other than J or j refuses the write and leaves the message line empty.
  keys_in(MENU_BINARY, "2x");
  EXPECT_EQ(message(), "");
  // The device /dev/full can be opened but refuses data as a full disk does, so the error comes
  // from the writing and not from the opening.
  set_field_text(p.output_file, "/DEV/FULL");
  keys_in(MENU_BINARY, "2j");
  EXPECT_EQ(message(), "Fehler beim Schreiben.");
  set_field_text(p.output_file, "");
  keys_in(MENU_BINARY, "2j");
  EXPECT_EQ(message(), "Kein Dateiname angegeben.");
}

}  // namespace
}  // namespace talveros
