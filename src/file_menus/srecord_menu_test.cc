/*
 * Drives the S-record menu by keystrokes and checks what a user would see or get: screen text, the
 * message line, the PC buffer and the files in the test directory. keys_in starts a menu and feeds
 * it a key string, in which \r closes an input field. The settings in p carry offsets and file
 * names from one keys_in call to the next within a test, so later steps build on what earlier ones
 * left.
 */
#include "file_menus/srecord_menu.h"

#include <gtest/gtest.h>

#include "screen/menu_ids.h"
#include "testing/file_menu_test_support.h"
#include "testing/format_test_support.h"

namespace talveros {
namespace {

using SrecMenu = testing::FileMenuTest;

TEST_F(SrecMenu, ScreenShowsOffsetsAndNames) {
  p.s1_offset = 0xABC;
  p.s2_offset = 0x12345;
  // The offset is kept as a signed 32-bit value, so one with the top bit set has to be cast in;
  // the screen must still show it as A4F81200 and not as a negative number.
  p.s3_offset = static_cast<int32_t>(0xA4F81200);
  set_field_text(p.input_file, "IN.S19");
  set_field_text(p.output_file, "OUT.S28");
  keys_in(MENU_SREC, "");
  auto& s = screen();
  EXPECT_EQ(s.text(2, 3, 33), "Motorola S-Format lesen/schreiben");
  EXPECT_EQ(s.text(5, 3, 33), "  1 = S1-,S2-,S3-, Datei einlesen");
  EXPECT_EQ(s.text(9, 3, 41), "  5 = Adress-Offset-S1:        00ABC hex.");
  EXPECT_EQ(s.text(10, 3, 41), "  6 = Adress-Offset-S2:       012345 hex.");
  EXPECT_EQ(s.text(11, 3, 41), "  7 = Adress-Offset-S3:     A4F81200 hex.");
  EXPECT_EQ(s.text(12, 31, 7), "IN.S19 ");
  EXPECT_EQ(s.text(13, 31, 8), "OUT.S28 ");
  EXPECT_EQ(s.text(14, 3, 24), "  A = Directory anzeigen");
  EXPECT_EQ(message(), "");
}

TEST_F(SrecMenu, WritesEachKindFromItsOffset) {
  p.s1_offset = 0x10;
  p.s2_offset = 0x20;
  p.s3_offset = 0x30;
  set_field_text(p.output_file, "OUT.S");
  const struct {
    const char* keys;
    std::string file;
  } cases[] = {
      {"2j", testing::srec('1', 0x10, 2, {1, 2, 3}) + "S9030000FC\r\n"},
      {"3J", testing::srec('2', 0x20, 3, {1, 2, 3}) + "S804000000FB\r\n"},
      {"4j", testing::srec('3', 0x30, 4, {1, 2, 3}) + "S70500000000FA\r\n"},
  };
  // All three runs write the same OUT.S, so comparing the whole content also shows that nothing of
  // the previous kind is left behind.
  for (const auto& c : cases) {
    keys_in(MENU_SREC, c.keys);
    EXPECT_EQ(message(), "Hex-Datei geschrieben.") << c.keys;
    EXPECT_EQ(dir.read_file("OUT.S"), c.file) << c.keys;
  }
  // Spelled out by hand to check the record layout without the srec helper: count 06 is 2 address,
  // 3 data and 1 checksum byte, the sum is 0CH and its ones' complement F3H.
  p.s1_offset = 0;
  keys_in(MENU_SREC, "2j");
  EXPECT_EQ(dir.read_file("OUT.S"), "S1060000010203F3\r\nS9030000FC\r\n");
  // On Linux this device can be opened but refuses data as full, so the error comes from writing
  // and not from creating the file.
  set_field_text(p.output_file, "/dev/full");
  keys_in(MENU_SREC, "4j");
  EXPECT_EQ(message(), "Fehler beim Schreiben.");
}

TEST_F(SrecMenu, S1OffsetAboveFFFFIsRefusedBeforeTheQuestion) {
  p.s1_offset = 0x10000;
  set_field_text(p.output_file, "OUT.S19");
  keys_in(MENU_SREC, "2");
  EXPECT_EQ(message(), "Ungueltige Speicheradresse (max. 0FFFF hex im S1-Format zulaessig) !");
  EXPECT_FALSE(exists("OUT.S19"));
  // The S1 limit does not hold for S2: the question appears, and "n" clears it again without
  // creating a file.
  keys_in(MENU_SREC, "3n");
  EXPECT_EQ(message(), "");
  EXPECT_FALSE(exists("OUT.S19"));
}

TEST_F(SrecMenu, ReadUsesTheThreeOffsets) {
  dir.write_file("in.mot", testing::srec('1', 0x9000, 2, {0xA1}) + testing::srec('2', 0x211F60, 3, {0xA2}) +
                               testing::srec('3', 0x5B0A0000, 4, {0xA3}) + "S9030000FC\r\n");
  // Each sum of record address and offset overflows its own width and wraps: 9000H + F8000H gives
  // 01000H in 20 bits, 211F60H + E2F0A0H gives 041000H in 24 bits, and 5B0A0000H + A4F81200H gives
  // 21200H in 32 bits.
  keys_in(MENU_SREC, "5f8000\r6e2f0a0\r7a4f81200\r8in.mot\r1");
  EXPECT_EQ(p.s1_offset, 0xF8000);
  EXPECT_EQ(p.s2_offset, 0xE2F0A0);
  EXPECT_EQ(static_cast<uint32_t>(p.s3_offset), 0xA4F81200u);
  EXPECT_EQ(message(), "Einlesen beendet.");
  EXPECT_EQ(pc_buffer.read(0x01000), 0xA1);
  EXPECT_EQ(pc_buffer.read(0x41000), 0xA2);
  EXPECT_EQ(pc_buffer.read(0x21200), 0xA3);
  // A valid data record with no S9 after it: running out of input before an end record is an error
  // of its own.
  dir.write_file("bad.mot", "S1060000010203F3\r\n");
  keys_in(MENU_SREC, "50\r8bad.mot\r1");
  EXPECT_EQ(message(), "Unerwartetes Ende der Hex-Datei.");
  keys_in(MENU_SREC, "8\r1");
  EXPECT_EQ(message(), "Kein Dateiname angegeben.");
}

}  // namespace
}  // namespace talveros
