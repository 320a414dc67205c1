#include "buffer/buffer_params_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using BufferParams = testing::ScreenTest;
namespace keys = testing::keys;

TEST_F(BufferParams, ShowsTheValuesAtTheirColumns) {
  // The file names and the port are set here, while the range is the one a fresh start provides,
  // 00000H to 007FFH.
  start(0x50000);
  p.com_port = 2;
  set_field_text(p.input_file, "IN.HEX");
  set_field_text(p.output_file, "OUT.BIN");
  enter_menu(MENU_PARAMS);
  auto& s = screen();
  EXPECT_EQ(s.text(2, 3, 17), "Parameter aendern");
  EXPECT_EQ(s.text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(s.text(5, 3, 38), "  1 = Puffer-Startadresse:  00000 hex.");
  EXPECT_EQ(s.text(6, 3, 59), "  2 = Puffer-Endadresse:    007FF hex. (maximal 4FFFF hex.)");
  EXPECT_EQ(s.text(7, 3, 38), "  3 = Puffer-Laenge:        00800 hex.");
  EXPECT_EQ(s.text(8, 31, 7), "IN.HEX ");
  EXPECT_EQ(s.text(9, 31, 8), "OUT.BIN ");
  EXPECT_EQ(s.text(10, 3, 59), "  6 = Schnittstelle:        2          (COM1 = 1; COM2 = 2)");
  // Label and value are read separately, leaving out the blanks between them.
  EXPECT_EQ(s.text(11, 3, 10) + s.text(11, 31, 3), "  7 = Ton:ein");
  EXPECT_EQ(s.text(23, 3, 21), "Puffer: 00000 - 007FF");
  EXPECT_EQ(s.text(19, 3, 35), "Auswahl:   (? = Hilfsinformationen)");
  EXPECT_EQ(s.cursor_row(), 19);
  // The text cursor waits behind "Auswahl: ", nine characters from column 3.
  EXPECT_EQ(s.cursor_col(), 12);
}

// Every address entry is corrected silently so that start <= end <= buffer_size - 1.
TEST_F(BufferParams, AddressEntriesAreCorrectedSilently) {
  // The rows cover an entry beyond the buffer, one that crosses the other limit, an empty one and
  // one with a wrong digit. "12G3" is read as 12H, which leaves 7FFH - 12H + 1 = 7EEH bytes.
  // Length FFFFFH from 10000H is cut at 4FFFFH and shows as 40000H.
  const struct {
    int32_t buffer_size, start, end;
    const char* key;
    const char* entry;
    const char *shown_start, *shown_end, *shown_length;
  } cases[] = {
      {0x80000, 0x00000, 0x007FF, "1", "90000", "7FFFF", "7FFFF", "00001"},
      {0x80000, 0x00000, 0x007FF, "1", "300", "00300", "007FF", "00500"},
      {0x80000, 0x00000, 0x007FF, "1", "12G3", "00012", "007FF", "007EE"},
      {0x80000, 0x00200, 0x007FF, "2", "100", "00100", "00100", "00001"},
      {0x80000, 0x00200, 0x007FF, "2", "FFFFF", "00200", "7FFFF", "7FE00"},
      {0x80000, 0x00200, 0x007FF, "2", "", "00000", "00000", "00001"},
      {0x80000, 0x00200, 0x007FF, "3", "0", "00200", "00200", "00001"},
      {0x80000, 0x00200, 0x007FF, "3", "", "00200", "00200", "00001"},
      {0x80000, 0x00200, 0x007FF, "3", "100", "00200", "002FF", "00100"},
      {0x50000, 0x10000, 0x107FF, "3", "FFFFF", "10000", "4FFFF", "40000"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.entry);
    start(c.buffer_size);
    p.buf_start = c.start;
    p.buf_end = c.end;
    term().type(c.key);
    term().type(c.entry);
    term().press(keys::ENTER);
    int bells = screen().bells();
    enter_menu(MENU_PARAMS);
    EXPECT_EQ(screen().text(5, 31, 5), c.shown_start);
    EXPECT_EQ(screen().text(6, 31, 5), c.shown_end);
    EXPECT_EQ(screen().text(7, 31, 5), c.shown_length);
    // The status line has to show the corrected range as well, not just the menu's own fields.
    EXPECT_EQ(screen().text(23, 11, 13), std::string(c.shown_start) + " - " + c.shown_end);
    // Compares the record with the hexadecimal text, so a correct display over wrong stored limits
    // would fail.
    EXPECT_EQ(p.buf_end - p.buf_start + 1, std::stol(c.shown_length, nullptr, 16));
    EXPECT_EQ(screen().bells(), bells);
    EXPECT_EQ(message(), "");
  }
}

// Every entry other than "2" falls back to COM1, the empty one included; it doesn't keep the old
// port.
TEST_F(BufferParams, PortEntrySelectsCom2OnlyFor2) {
  const struct {
    const char* entry;
    int16_t port;
  } cases[] = {{"2", 2}, {"1", 1}, {"3", 1}, {"", 1}, {"x", 1}};
  for (auto& c : cases) {
    start();
    p.com_port = c.port == 1 ? 2 : 1;  // the entry has to change it
    term().type("6");
    term().type(c.entry);
    term().press(keys::ENTER);
    enter_menu(MENU_PARAMS);
    EXPECT_EQ(+p.com_port, c.port) << c.entry;
    EXPECT_EQ(screen().text(10, 31, 1), std::to_string(c.port)) << c.entry;
  }
}

TEST_F(BufferParams, ShowsThePortThatIsUsed) {
  start();
  p.com_port = 7;  // from a foreign record: the serial code opens COM2 for it
  enter_menu(MENU_PARAMS);
  EXPECT_EQ(screen().text(10, 31, 1), "2");
}

TEST_F(BufferParams, BeepToggleStoresOneOrZero) {
  start();
  // A fresh record holds -1 for on. The toggle treats it as on, but switching back on stores 1, so
  // code must test for nonzero and not for one particular value.
  ASSERT_EQ(+p.beep_on, -1);
  term().type("7");
  term().check([&] {
    EXPECT_EQ(+p.beep_on, 0);
    EXPECT_EQ(screen().text(11, 31, 3), "aus");
  });
  term().type("7");
  enter_menu(MENU_PARAMS);
  EXPECT_EQ(+p.beep_on, 1);
  EXPECT_EQ(screen().text(11, 31, 3), "ein");
  EXPECT_EQ(screen().bells(), 0);
}

// File names are case-sensitive here: they keep the case typed.
TEST_F(BufferParams, FileNamesKeepTheirCaseAndCoverTheOldName) {
  start();
  term().type("4long-Name.hex\r");
  term().type("5out.s19\r");
  term().check([&] {
    EXPECT_EQ(field_text(p.input_file), "long-Name.hex");
    EXPECT_EQ(field_text(p.output_file), "out.s19");
    EXPECT_EQ(screen().text(8, 31, 13), "long-Name.hex");
    EXPECT_EQ(screen().text(23, 48, 13), "long-Name.hex");
    EXPECT_EQ(screen().text(24, 48, 7), "out.s19");
  });
  term().type("4a\r");
  enter_menu(MENU_PARAMS);
  EXPECT_EQ(field_text(p.input_file), "a");
  EXPECT_EQ(screen().text(8, 31, 13), "a            ");
}

TEST_F(BufferParams, ControlCharactersOfALoadedNameDoNotReachTheTerminal) {
  start();
  set_field_text(p.input_file, "\x1b[2JX");  // would clear the whole screen
  // Drops what start-up wrote, since its own screen clearing could otherwise be taken for the one
  // in the name.
  term().take_output();
  paint_buffer_params_values(p);
  std::string out = term().take_output();
  // The raw output is searched because the sequence must not be sent at all; on the screen the
  // escape character appears as a question mark and the rest as ordinary text.
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(screen().text(8, 31, 5), "?[2JX");
}

TEST_F(BufferParams, OtherKeysDoNothingAndEscLeads) {
  start();
  // None of these keys is in the menu's table, so they must neither beep, nor change a value, nor
  // lead to another menu.
  term().type("x9");
  term().press(keys::F1);
  term().check([&] {
    EXPECT_EQ(screen().bells(), 0);
    EXPECT_EQ(next_menu, MENU_PARAMS);
    EXPECT_EQ(screen().text(5, 31, 5), "00000");
  });
  term().press(keys::ESC);
  enter_menu(MENU_PARAMS);
  EXPECT_EQ(current_menu, MENU_MAIN);
  EXPECT_EQ(screen().text(4, 3, 22), "ESC = Programm beenden");
}

TEST_F(BufferParams, HelpRepaintsTheMenuAndItsValues) {
  start();
  // A start address that differs from the default shows that the repaint after the help page takes
  // its values from the record.
  p.buf_start = 0x123;
  term().type("?");
  term().check([&] {
    EXPECT_EQ(message(), "Beenden der Hilfsinformation mit beliebiger Taste !");
    EXPECT_EQ(screen().text(4, 3, 16).find("ESC = "), std::string::npos);  // the page is shown
  });
  // This key only closes the page and isn't handled by the menu.
  term().type("x");  // ends the help page
  enter_menu(MENU_PARAMS);
  EXPECT_EQ(screen().text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(screen().text(5, 3, 33), "  1 = Puffer-Startadresse:  00123");
  EXPECT_EQ(screen().text(11, 3, 10) + screen().text(11, 31, 3), "  7 = Ton:ein");
  EXPECT_EQ(screen().text(23, 3, 21), "Puffer: 00123 - 007FF");
}

}  // namespace
}  // namespace talveros
