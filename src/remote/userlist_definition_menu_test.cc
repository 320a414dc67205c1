/*
 * Types keys into the user-list definition menus against a simulated FENK and follows the 'D' line
 * from its template to the stored entry. Queued keys and checks run in order once resume() is
 * called. Because the flag, group and numbers share one line, the tests compare whole lines, so
 * that a step overwriting another's digits is noticed.
 */
#include "screen/menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "screen/menu_ids.h"
#include "testing/remote_menu_fixture.h"

namespace talveros {
namespace {

using UserListDefinition = testing::RemoteMenuTest;
namespace keys = testing::keys;

TEST_F(UserListDefinition, NewListWhenTheFenkHasNone) {
  enter_menu(MENU_USERLIST_DEF);
  EXPECT_EQ(take_commands(), (std::vector<std::string>{"D", "Y1,07258,07258"}));
  EXPECT_EQ(message(), "Neue Anwenderliste erstellen !");
  // The line just after entry: flag 0 for a new list, group 0, both numbers 00 and the closing
  // carriage return.
  EXPECT_EQ(std::string(p.param_line, 11), "D0,0,00,00\r");
  EXPECT_EQ(screen().text(13, 3, 40), "  B = Bestehende Anwenderliste erweitern");
  // 'B' before a group is chosen: the line goes out with group 0 and numbers 00.
  term().type("B");
  term().check([&] {
    EXPECT_EQ(take_commands(), std::vector<std::string>{"D1,0,00,00"});
    EXPECT_EQ(message(), "Bestehende Anwenderliste erweitern !");
  });
  term().type("a");
  resume();
  // 'A' takes back the flag that 'B' had set; the other digits stay as they were.
  EXPECT_EQ(take_commands(), std::vector<std::string>{"D0,0,00,00"});
  EXPECT_EQ(message(), "Neue Anwenderliste erstellen !");
}

TEST_F(UserListDefinition, StoringATypeInAnExistingList) {
  enter_menu(MENU_USERLIST_DEF);
  term().type("1");  // EPROM
  term().type("2");  // Fairchild
  term().check([&] {
    EXPECT_EQ(current_menu, MENU_DEF_TYPE);
    EXPECT_EQ(screen().text(2, 3, 15), "Definition Typ ");
    EXPECT_EQ(screen().text(23, 40, 26), "Hersteller:      Fairchild");
  });
  term().type("1");
  resume();
  // The keys 1, 2, 1 become group 0, manufacturer 02 and type 01, as groups count from zero while
  // their keys start at 1.
  EXPECT_EQ(fenk.line().sent_by_pc().find("D0,0,02,01\r") != std::string::npos, true);
  ASSERT_EQ(fenk.core().user_list().size(), 1u);
  EXPECT_EQ(fenk.core().user_list()[0], (fenk::ChipRef{0, 2, 1}));
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(message(), "Schaltkreis-Typ in Anwenderliste gespeichert !");
  // Sixteen characters of padded name and the end mark directly behind it prove that the list
  // holds just this entry.
  EXPECT_EQ(std::string(chip_lists.user_list, 17), "NM2764          *");  // read again

  // Now a list exists: the menu opens with "extend" and the next type is added behind.
  take_commands();
  enter_menu(MENU_USERLIST_DEF);
  EXPECT_EQ(message(), "Bestehende Anwenderliste erweitern !");
  term().type("2");  // EEPROM
  term().type("1");  // ATMEL
  term().type("0");
  resume();
  auto sent = take_commands();
  ASSERT_GE(sent.size(), 4u);
  // Flag 1 comes from the list that now exists, not from a key; "X" must follow the line at once.
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4),
            (std::vector<std::string>{"D", "Y1,07258,07258", "D1,1,01,00", "X"}));
  ASSERT_EQ(fenk.core().user_list().size(), 2u);
  EXPECT_EQ(fenk.core().user_list()[1], (fenk::ChipRef{1, 1, 0}));
}

TEST_F(UserListDefinition, TheFlagTravelsInTheLineToTheType) {
  enter_menu(MENU_USERLIST_DEF);
  // 'B' before '3' checks the order that matters: choosing the group must leave the flag alone.
  term().type("B3");  // extend, CPU
  term().check([&] { EXPECT_EQ(screen().text(23, 3, 26), "Schaltkreis-Gruppe :  CPU "); });
  term().type("1");   // INTEL
  term().type("2");
  resume();
  EXPECT_NE(fenk.line().sent_by_pc().find("D1,2,01,02\r"), std::string::npos);
}

TEST_F(UserListDefinition, InvalidLettersSendNothingAndEscapeLeaves) {
  enter_menu(MENU_USERLIST_DEF);
  term().type("1");
  term().type("Z");  // 14 manufacturers: 'Z' is past the list
  term().check([&] {
    EXPECT_EQ(screen().bells(), 1);
    EXPECT_EQ(current_menu, MENU_DEF_MANUFACTURER);
  });
  term().press(keys::ESC);
  resume();
  // Nothing stands between the opening pair and the refresh after ESC, so neither the group key
  // nor 'Z' sent a command.
  EXPECT_EQ(take_commands(), (std::vector<std::string>{"D", "Y1,07258,07258", "C", "Y1,07248,07287",
                                                       "Y1,071C3,071C3", "L", "X"}));
  EXPECT_EQ(current_menu, MENU_REMOTE);
}

TEST_F(UserListDefinition, RefusedTypeIsNotStored) {
  char* end = std::strchr(chip_lists.type_table, '*');
  // Puts one more 16-character name over the end mark and sets a new mark behind it, so the PC
  // offers a type the FENK does not have.
  std::memcpy(end, "PHANTOM         *", 17);
  enter_menu(MENU_USERLIST_DEF);
  term().type("37");  // CPU, SIGNETICS (the last maker, whose run the phantom extends)
  // Entries count from zero, so the number of types the FENK knows is also the index of the
  // phantom behind them.
  size_t fenk_types = fenk.core().catalog()[2].manufacturers[7].types.size();
  // The key for that index: 9 gives '9', 10 gives 'A'.
  char phantom = static_cast<char>(fenk_types < 10 ? '0' + fenk_types : 'A' + fenk_types - 10);
  term().type(std::string(1, phantom));
  resume();
  auto sent = take_commands();
  char number[3];
  // The line carries the index as two hexadecimal digits, 10 as "0A"; the third byte of the buffer
  // takes the terminator.
  std::snprintf(number, sizeof number, "%02X", static_cast<unsigned>(fenk_types));
  EXPECT_EQ(sent.back(), std::string("D0,2,07,") + number);  // no "X" behind it
  EXPECT_EQ(message(), "Falsche Adresse eingegeben !");
  EXPECT_EQ(current_menu, MENU_DEF_TYPE);
  EXPECT_TRUE(fenk.core().user_list().empty());
  EXPECT_EQ(remote_notice, 0);
}

}  // namespace
}  // namespace talveros
