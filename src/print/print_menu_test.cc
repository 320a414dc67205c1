/*
 * Runs the print menu against a scripted terminal and checks the painted screen, the message line
 * and the settings in the parameter block. The screen tests call start(), prepare settings, keys
 * and checks, then call enter_menu(), which works through the queued input in order. Expectations
 * inside term().check therefore see the state between two keys, those after enter_menu() the final
 * one. The parse_decimal test needs no screen.
 */
#include "print/print_menu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using PrintMenu = testing::ScreenTest;
namespace keys = testing::keys;

TEST_F(PrintMenu, ShowsItsMenuTheSettingsAndTheBufferStatus) {
  start();
  enter_menu(MENU_PRINT);
  auto& s = screen();
  EXPECT_EQ(s.text(2, 3, 7), "Drucken");
  EXPECT_TRUE(s.bold(2, 3));
  EXPECT_EQ(s.row(4), "║ ESC = Hauptmenue                                                            ║");
  EXPECT_EQ(s.text(6, 3, 20), "  1 = Puffer drucken");
  EXPECT_EQ(s.text(7, 3, 38), "  2 = Gesamte Schaltkreisliste drucken");
  EXPECT_EQ(s.text(8, 3, 38), "  3 = Anwenderschaltkreisliste drucken");
  // After the title, entry n of PRINT_SCREEN stands on row n + 3: this one has index 7, so row 10.
  // NAME_ROW and LINES_ROW repeat such positions by hand and must move with the table.
  EXPECT_EQ(s.text(10, 3, 66), "  4 = Druckername     : PRN    (PRN, LPT1, LPT2, LPT3, COM1, COM2)");
  EXPECT_EQ(s.text(11, 3, 56), "  5 = Zeilen pro Seite:  68    (0 = kein Seitenvorschub)");
  EXPECT_EQ(s.text(23, 3, 21), "Puffer: 00000 - 007FF");
  EXPECT_EQ(s.text(19, 3, 8), "Auswahl:");
  EXPECT_EQ(message(), "");
}

// The page length shown is always 0..999: the painter stores 0 for anything else, also for a value
// a settings file brought along.
TEST_F(PrintMenu, PainterClampsLinesPerPage) {
  const struct {
    int16_t stored;
    const char* shown;
    int16_t kept;
  } cases[] = {{0, "  0", 0}, {999, "999", 999}, {1000, "  0", 0}, {-1, "  0", 0}, {-32768, "  0", 0}, {5, "  5", 5}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.stored);
    start();
    // Set after start() and before enter_menu(), whose first painting does the clamping: 1000 is
    // stored back as 0 and "%3d" shows it as "  0".
    p.lines_per_page = c.stored;
    enter_menu(MENU_PRINT);
    EXPECT_EQ(screen().text(11, 27, 3), c.shown);
    EXPECT_EQ(static_cast<int16_t>(p.lines_per_page), c.kept);
  }
}

// A settings file from elsewhere may hold any bytes as the name: they are shown harmlessly and
// open nothing.
TEST_F(PrintMenu, ForeignNameIsShownWithoutControlCodesAndOpensNothing) {
  start();
  std::memcpy(p.printer_name, "\x1b[2J/x", 6);  // no NUL in the area
  term().type("1");
  enter_menu(MENU_PRINT);
  // ESC has become '?', so "[2J" stays plain text and cannot clear the screen. The six characters
  // overrun the four cells the painter blanks; the seventh is still the menu text's own blank.
  EXPECT_EQ(screen().text(10, 27, 7), "?[2J/x ");
  EXPECT_EQ(screen().text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(message(), "Ungueltiger Druckername.");
}

// A refused entry does not keep the old name: start() leaves PRN, yet "LPT4" or a bare Enter
// stores an empty one.
TEST_F(PrintMenu, PrinterNameMustBeOneOfTheSix) {
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"lpt2", "LPT2"}, {"PRN", "PRN"}, {"com1", "COM1"}, {"LPT3", "LPT3"},
      {"PRN1", ""},     {"LPT4", ""},   {"", ""},         {"PR", ""},
      {"COM", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    start();
    term().type("4");
    term().type(c.typed);
    term().press(keys::ENTER);
    term().check([&] {
      EXPECT_EQ(std::string(field_text(p.printer_name)), c.stored);
      // The name is compared padded to four columns: for "LPT4" these must be four blanks, with
      // nothing left of the typed text.
      EXPECT_EQ(screen().text(10, 27, 4), (std::string(c.stored) + "    ").substr(0, 4));
      EXPECT_FALSE(screen().reverse(10, 27));
      EXPECT_EQ(screen().cursor_row(), 19);
    });
    enter_menu(MENU_PRINT);
  }
}

// For "99999999" the value grows to 999999 and then takes no more digits, so it cannot overflow
// before the cut to 32767. In " - 4" the blank after the sign ends the number before any digit.
TEST(ParseDecimal, SignedDigitsUpToTheFirstOther) {
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {{"68", 68},   {"-5", -5}, {"+7", 7},  {" \t12", 12}, {"1X2", 1},    {"", 0},
               {"ABC", 0},   {"-", 0},   {"007", 7}, {"999", 999},  {"99999999", 32767},
               {"-99999999", -32768},    {" - 4", 0}};
  for (auto& c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << '"' << c.text << '"';
}

// "-5" is stored as typed; the painting right after the entry turns it into 0.
TEST_F(PrintMenu, LinesPerPageEntry) {
  const struct {
    const char* typed;
    int16_t stored;
    const char* shown;
  } cases[] = {{"12", 12, " 12"}, {"0", 0, "  0"}, {"-5", 0, "  0"}, {"x", 0, "  0"}, {"9999", 999, "999"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    start();
    term().type("5");
    term().type(c.typed);  // the field takes three characters: "9999" beeps on the fourth
    term().press(keys::ENTER);
    term().check([&] {
      EXPECT_EQ(static_cast<int16_t>(p.lines_per_page), c.stored);
      EXPECT_EQ(screen().text(11, 27, 3), c.shown);
    });
    enter_menu(MENU_PRINT);
  }
}

TEST_F(PrintMenu, OtherKeysBeepEscLeadsToTheMainMenu) {
  start();
  term().type("6");
  term().press(keys::F1);
  term().check([&] {
    EXPECT_EQ(screen().bells(), 2);
    EXPECT_EQ(current_menu, MENU_PRINT);
  });
  // Queued after the check, since ESC leaves the print menu and changes current_menu.
  term().press(keys::ESC);
  enter_menu(MENU_PRINT);
  EXPECT_EQ(current_menu, MENU_MAIN);
}

TEST_F(PrintMenu, HelpShowsBothPagesOnSpaceAndRepaints) {
  start();
  term().type("?");
  term().check([&] {
    EXPECT_TRUE(screen().contains("Im Menue 'Drucken' stehen folgende Funktionen"));
    EXPECT_EQ(message(), "Forts. Hilfsinformation mit Leertaste; Abbruch mit bel. Taste !");
  });
  term().type(" ");
  term().check([&] {
    EXPECT_FALSE(screen().contains("Im Menue 'Drucken'"));
    EXPECT_EQ(message(), "Beenden der Hilfsinformation mit beliebiger Taste !");
  });
  // This key only closes the help. Were it passed on to the menu, which has no 'x', it would beep,
  // and the bell count below would not be 0.
  term().type("x");
  term().check([&] {
    EXPECT_EQ(screen().text(6, 3, 20), "  1 = Puffer drucken");
    EXPECT_EQ(screen().text(10, 27, 4), "PRN ");
    EXPECT_EQ(screen().bells(), 0);
  });
  enter_menu(MENU_PRINT);
}

}  // namespace
}  // namespace talveros
