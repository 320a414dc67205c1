/*
 * Types keys into the type-selection menus against a simulated FENK and compares the lines sent,
 * the painted screen and the type the FENK ends up with. Keys and checks are queued on the
 * terminal and resume() plays them in order, so a check sees the state between two keys.
 * take_commands() also empties the record of sent lines; tests call it before a step to measure
 * that step alone. Some tests enter a later menu directly and must then prepare param_line and
 * selected_number, which the earlier menus would have set.
 */
#include "screen/menu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "remote/choice_list.h"
#include "screen/menu_ids.h"
#include "testing/remote_menu_fixture.h"

namespace talveros {
namespace {

using TypeSelection = testing::RemoteMenuTest;
namespace keys = testing::keys;

// Searches the whole byte stream, because the refresh of the remote-control menu sends further
// commands behind the line looked for.
bool sent(fenk::FenkLink& f, const std::string& bytes) {
  return f.line().sent_by_pc().find(bytes) != std::string::npos;
}

TEST_F(TypeSelection, FullListByGroupManufacturerAndType) {
  enter_menu(MENU_TYPE_ALL);
  EXPECT_EQ(take_commands(), std::vector<std::string>{"S"});
  EXPECT_EQ(screen().text(2, 3, 37), "Typwahl aus gesamter Schaltkreisliste");
  EXPECT_EQ(screen().text(12, 3, 40), "  A = Automatische Typidentifikation (Si");
  term().type("1");
  term().check([&] {
    EXPECT_EQ(current_menu, MENU_MANUFACTURER);
    EXPECT_EQ(screen().text(23, 3, 28), "Schaltkreis-Gruppe :  EPROM ");
    EXPECT_TRUE(screen().bold(23, 25));
    EXPECT_EQ(screen().text(2, 3, 18), "Hersteller-Auswahl");
    EXPECT_EQ(screen().text(6, 5, 20), "0 = AMD             ");
    EXPECT_EQ(screen().text(16, 5, 15), "A = SGS-THOMSON");
    EXPECT_EQ(screen().text(6, 30, 11), "C = TOSHIBA");
    EXPECT_EQ(message(), "");
  });
  // Lower case works like 'A', the entry after '9': manufacturer 10, which travels as hexadecimal
  // 0A.
  term().type("a");
  term().check([&] {
    EXPECT_EQ(current_menu, MENU_TYPE);
    EXPECT_EQ(screen().text(23, 40, 28), "Hersteller:      SGS-THOMSON");
    EXPECT_TRUE(screen().bold(23, 57));
    EXPECT_EQ(screen().text(6, 5, 9), "0 = M2716");
    EXPECT_EQ(screen().text(9, 5, 10), "3 = M27128");
  });
  term().type("3");
  resume();
  EXPECT_TRUE(sent(fenk, "S0,0A,03\r"));
  // The FENK's own reference counts from zero and in decimal, so "S0,0A,03" becomes {0, 10, 3}.
  EXPECT_EQ(fenk.core().selected(), (fenk::ChipRef{0, 10, 3}));
  EXPECT_EQ(fenk.core().selected_type().name, "M27128");
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(message(), "Schaltkreisauswahl ausgefuehrt !");
  EXPECT_EQ(screen().text(23, 22, 6), "M27128");
}

TEST_F(TypeSelection, GroupsStartTheirOwnLists) {
  // The CPU case must stay last, since the check after the loop reads the type list it leaves on
  // the screen.
  const struct {
    const char* key;
    const char* word;
    const char* first_maker;
    char digit;
  } cases[] = {{"2", " EEPROM ", "AMD", '1'}, {"3", " CPU ", "ATMEL", '2'}};
  for (auto& c : cases) {
    enter_menu(MENU_TYPE_ALL);
    term().type(c.key);
    term().type("0");
    resume();
    EXPECT_EQ(screen().text(23, 24, static_cast<int>(strlen(c.word))), c.word) << c.key;
    // Five columns hold "ATMEL"; the cut to the expected length lets the shorter "AMD" compare
    // equal as well.
    EXPECT_EQ(screen().text(23, 57, 5).substr(0, strlen(c.first_maker)), c.first_maker) << c.key;
    EXPECT_EQ(p.param_line[1], c.digit);
    EXPECT_EQ(current_menu, MENU_TYPE) << c.key;
  }
  // The first CPU maker's types are its own: AT89C51 is the first from ATMEL.
  EXPECT_EQ(screen().text(6, 5, 11), "0 = AT89C51");
}

TEST_F(TypeSelection, LettersOfTheFourteenManufacturers) {
  // Fourteen entries take the keys 0 to 9 and A to D, so 'D' is number 13 (0D) and 'E' the first
  // one refused. '/', ':' and '@' are the ASCII neighbours of '0', '9' and 'A', where a range
  // check that is off by one would let them through.
  const struct {
    const char* key;
    const char* number;  // nullptr: the key beeps and the menu stays
  } cases[] = {{"0", "00"}, {"9", "09"}, {"A", "0A"}, {"d", "0D"}, {"D", "0D"},
               {"E", nullptr}, {"e", nullptr}, {":", nullptr}, {"@", nullptr}, {"/", nullptr}};
  for (auto& c : cases) {
    // Starting afresh for each case keeps a number stored by the case before from showing up in
    // the "00" check of a refused key. The nine bytes include the carriage return.
    std::memcpy(p.param_line, "S0,00,00\r", 9);
    enter_menu(MENU_MANUFACTURER);
    // The bell count runs on across the cases, so each one compares with its own starting value.
    int bells = screen().bells();
    take_commands();
    term().type(c.key);
    resume();
    EXPECT_TRUE(take_commands().empty()) << c.key;  // choosing a manufacturer sends nothing
    if (c.number) {
      EXPECT_EQ(std::string(p.param_line + 3, 2), c.number) << c.key;
      EXPECT_EQ(current_menu, MENU_TYPE) << c.key;
      EXPECT_EQ(screen().bells(), bells) << c.key;
    } else {
      EXPECT_EQ(std::string(p.param_line + 3, 2), "00") << c.key;
      EXPECT_EQ(current_menu, MENU_MANUFACTURER) << c.key;
      EXPECT_EQ(screen().bells(), bells + 1) << c.key;
    }
    EXPECT_EQ(line_state, LINE_OK);
  }
}

TEST_F(TypeSelection, EscapeLeavesEachStep) {
  // Menu 11 goes back without asking the FENK again; the list steps go back with a refresh.
  const struct {
    // The manufacturer and type steps lead to the full refresh: status query with "C" and two
    // memory reads, then "L" and "X".
    int menu;
    std::vector<std::string> sent_after_esc;
  } cases[] = {{MENU_TYPE_ALL, {}},
               {MENU_MANUFACTURER, {"C", "Y1,07248,07287", "Y1,071C3,071C3", "L", "X"}},
               {MENU_TYPE, {"C", "Y1,07248,07287", "Y1,071C3,071C3", "L", "X"}}};
  for (auto& c : cases) {
    std::memcpy(p.param_line, "S0,00,00\r", 9);
    // Number 0 gives the type step a manufacturer to list, as no manufacturer was chosen on the
    // way in.
    selected_number = 0;
    enter_menu(c.menu);
    take_commands();
    term().press(keys::ESC);
    resume();
    EXPECT_EQ(current_menu, MENU_REMOTE) << c.menu;
    EXPECT_EQ(take_commands(), c.sent_after_esc) << c.menu;
    EXPECT_EQ(screen().text(4, 3, 16), "ESC = Hauptmenue") << c.menu;
  }
}

TEST_F(TypeSelection, RefusedSelectionStaysInTheList) {
  // The PC's list shows one type more than the FENK has for the last CPU maker (a list read
  // before the FENK changed): the FENK refuses the line.
  char* end = std::strchr(chip_lists.type_table, '*');
  // An entry is a name padded to 16 characters. The 17 bytes replace the end mark with one more
  // name and put a new end mark behind it.
  std::memcpy(end, "PHANTOM         *", 17);
  std::memcpy(p.param_line, "S2,00,00\r", 9);
  selected_number = 7;  // SIGNETICS
  enter_menu(MENU_TYPE);
  // next_letter is the key after the last entry, so the phantom's key is the one before it. The
  // keys jump from '9' to 'A', hence the special case: 'A' gives '9', while 'C' gives 'B'.
  char last = static_cast<char>(next_letter == 'A' ? '9' : next_letter - 1);
  take_commands();
  term().type(std::string(1, last));
  resume();
  // Only the refused line itself went out; a return to the remote-control menu would have added
  // its refresh.
  EXPECT_EQ(take_commands().size(), 1u);
  EXPECT_EQ(message(), "Falsche Adresse eingegeben !");
  EXPECT_EQ(current_menu, MENU_TYPE);
  // No success notice may be left behind, or the next visit to the remote-control menu would
  // report a selection that never happened.
  EXPECT_EQ(remote_notice, 0);
}

TEST_F(TypeSelection, AutomaticIdentification) {
  // The chip in the socket decides the result here, not a choice from a list.
  fenk.core().set_socket_type(ref_of("AT27C010"));
  enter_menu(MENU_TYPE_ALL);
  take_commands();
  term().type("A");
  resume();
  // With a refresh of the remote-control menu, unlike the other functions.
  EXPECT_EQ(take_commands(), (std::vector<std::string>{"N", "N", "X", "C", "Y1,07248,07287",
                                                       "Y1,071C3,071C3", "L", "X"}));
  EXPECT_EQ(fenk.core().selected_type().name, "AT27C010");
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(message(), "Automatische Schaltkreisauswahl ausgefuehrt !");
  EXPECT_EQ(screen().text(23, 22, 8), "AT27C010");
}

TEST_F(TypeSelection, IdentificationFailuresStayInTheMenu) {
  // Each shape function puts the FENK into one failure state before the menu is entered.
  const struct {
    const char* what;
    void (*shape)(fenk::FenkCore&);
    const char* message;
  } cases[] = {
      {"no identifier", [](fenk::FenkCore& f) { f.set_socket_type({0, 0, 0}); },  // AM2716
       "Silicon Identifier nicht lesbar !"},
      {"identification off",
       [](fenk::FenkCore& f) { f.fail_next_run({'A', 0}); }, "Autom. Typidentifikation gesperrt !"},
      {"no adapter", [](fenk::FenkCore& f) { f.set_chip_inserted(false); },
       "Kein Schaltkreis (Adapter) im Sockel !"},
  };
  for (auto& c : cases) {
    c.shape(fenk.core());
    enter_menu(MENU_TYPE_ALL);
    take_commands();
    term().type("a");
    resume();
    EXPECT_EQ(message(), c.message) << c.what;
    EXPECT_EQ(current_menu, MENU_TYPE_ALL) << c.what;
    // "N", "N", "X" is the attempt itself and the two further "N" follow the failure. No "C"
    // appears, because the menu is not left.
    EXPECT_EQ(take_commands(), (std::vector<std::string>{"N", "N", "X", "N", "N"})) << c.what;
    // Undoes the missing adapter, so that this setting cannot leak into another case.
    fenk.core().set_chip_inserted(true);
  }
}

class UserListSelection : public testing::RemoteMenuTest {
 protected:
  // Seven entries, so the keys 0 to 6 are valid. The third name starts with 'd', which the screen
  // must show as µ.
  UserListSelection()
      : RemoteMenuTest({256 * 1024, {"AM27C256", "AT28C64", "dPD27C1024", "M27C512", "W27C010",
                                     "SST29F040", "P8751"}}) {}
};

TEST_F(UserListSelection, EntryIsChosenByLetter) {
  enter_menu(MENU_TYPE_USER);
  EXPECT_EQ(take_commands(), std::vector<std::string>{"U00"});
  EXPECT_EQ(screen().text(2, 3, 25), "Typwahl aus Anwenderliste");
  EXPECT_EQ(screen().text(8, 5, 14), "2 = µPD27C1024");
  // Only the frame may remain in row 23: show_user_list has cleared the chip type that stood
  // there.
  EXPECT_EQ(screen().row(23), "║" + std::string(77, ' ') + "║");
  // The refused key must not end the menu or disturb the line, as the valid '5' behind it shows.
  term().type("7");  // past the seven entries
  term().check([&] { EXPECT_EQ(screen().bells(), 1); });
  term().type("5");
  resume();
  EXPECT_TRUE(sent(fenk, "U05\r"));
  EXPECT_EQ(fenk.core().selected_type().name, "SST29F040");
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(message(), "Schaltkreisauswahl ausgefuehrt !");
}

TEST_F(UserListSelection, EscapeSendsTheSelectionModeAgain) {
  enter_menu(MENU_TYPE_USER);
  take_commands();
  term().press(keys::ESC);
  resume();
  // Only the first command is compared, because the refresh of the remote-control menu follows it.
  EXPECT_EQ(take_commands().at(0), "S");
  EXPECT_EQ(current_menu, MENU_REMOTE);
}

TEST_F(TypeSelection, NoUserListLandsInTheRemoteMenuWithTheNotice) {
  // Drops earlier output, so that the search for the title below covers this menu alone.
  term().take_output();
  enter_menu(MENU_TYPE_USER);
  auto sent_commands = take_commands();
  // Guards the two-element copy below, which would run past the end of a shorter list.
  ASSERT_GE(sent_commands.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(sent_commands.begin(), sent_commands.begin() + 2),
            (std::vector<std::string>{"U00", "S"}));
  // Its own screen (the bold title) was never painted.
  EXPECT_EQ(term().take_output().find("\x1b[1mTypwahl aus Anwenderliste"), std::string::npos);
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(message(), "Keine Schaltkreis-Anwenderliste definiert !");
}

TEST_F(TypeSelection, TimeOutsLeaveForTheMainMenu) {
  // With no answer at all, each menu fails on its first command ("S" or "U00"), so neither is
  // opened.
  fenk.core().set_silent(true);
  for (int menu : {MENU_TYPE_ALL, MENU_TYPE_USER}) {
    enter_menu(menu);
    EXPECT_EQ(current_menu, MENU_MAIN) << menu;
    EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !") << menu;
  }
}

}  // namespace
}  // namespace talveros
