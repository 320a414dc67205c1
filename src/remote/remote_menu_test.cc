// Menu 10 and the result state 26 against the in-process FENK simulator.
#include "remote/remote_menu.h"

#include <gtest/gtest.h>

#include "frame/main_loop.h"
#include "model/app_state.h"
#include "remote/chip_lists.h"
#include "screen/menu_ids.h"
#include "testing/fenk_link.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

namespace keys = testing::keys;
using Commands = std::vector<std::string>;

// One status refresh: the function letter, the 64-character status block, the single
// split-capability character, then "L" and "X".
const Commands kRefresh = {"C", "Y1,07248,07287", "Y1,071C3,071C3", "L", "X"};
// Reading the user list: select it, route and start its output, then "S" to return to the chip
// list. The "S" goes out only once the list's end mark has been read.
const Commands kUserList = {"U00", "R1,A,0,0", "O", "X", "S"};

Commands concat(std::initializer_list<Commands> parts) {
  Commands all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The simulator is a member, so it is already built when the constructor body calls start().
class RemoteMenu : public testing::ScreenTest {
 protected:
  RemoteMenu() { start(); }
  fenk::FenkLink fenk;
};

// press() and check() only queue steps; they take effect once run() drives the main loop, and the
// expectations after run() see the final state.
TEST_F(RemoteMenu, FirstEntryLoadsBothListsThenShowsTheMenuWithTheChipStatus) {
  term().press("1");
  term().check([&] {
    EXPECT_EQ(screen().text(2, 3, 15), "Remote-Control ");
    EXPECT_EQ(screen().text(4, 3, 16), "ESC = Hauptmenue");
    EXPECT_EQ(screen().text(16, 3, 70), "  C = Parameter aendern (Einstecktest,autom. Identifik.,Vcc-Grenzwert)");
    EXPECT_EQ(screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");
    EXPECT_TRUE(screen().bold(23, 22));
    EXPECT_EQ(screen().text(24, 3, 32), "Typ-Adressbereich: 00000 - 07FFF");
    EXPECT_EQ(message(), "");
  });
  run();
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(remote_ready, 1);
  // The chip list comes first, then the user list, then one refresh. The order matters because
  // each list's output follows its "X" at once and must be read before the next command.
  EXPECT_EQ(fenk.core().commands(), concat({{"S", "R1,A,0,0", "O", "X"}, kUserList, kRefresh}));
  EXPECT_EQ(std::string(chip_lists.manufacturer_table, 4), ":AMD");
  // The start index of group 1 must point at a ':' in the type table; an index off by one would
  // land inside a name.
  EXPECT_EQ(chip_lists.type_table[chip_lists.group_start[1].type], ':');
  // An empty user list is just its end mark.
  EXPECT_EQ(chip_lists.user_list[0], '*');
}

// A FENK that paces its characters at 19200 bit/s and ends its lists in any of the ways FENKs do:
// the remote start and the user list that is read again after a definition leave every later
// reply where it belongs, so the chip status reads right.
class RemoteStartListEnd : public testing::ScreenTest, public ::testing::WithParamInterface<fenk::ListEnd> {
 protected:
  // options() is static because it runs in the initialiser list, before the fixture is complete.
  // The line's pty behaviour is set before start(), so it holds from the first command on.
  RemoteStartListEnd() : fenk(options(GetParam())) {
    fenk.line().behave_as_pty(4096);
    start();
  }
  static fenk::FenkOptions options(fenk::ListEnd end) {
    fenk::FenkOptions o;
    o.list_end = end;
    return o;
  }
  // Name and range come from fixed places in the reply, so characters left over from a list would
  // shift them and fail here.
  void expect_chip_status() {
    EXPECT_EQ(screen().text(23, 3, 30), "Schaltkreis-Typ:   AM27C256   ");
    EXPECT_EQ(screen().text(24, 3, 32), "Typ-Adressbereich: 00000 - 07FFF");
  }
  fenk::FenkLink fenk;
};

TEST_P(RemoteStartListEnd, TheChipStatusReadsRightAfterTheRemoteStartAndAfterTheUserList) {
  // The pacing only means something at the speed the program itself uses, so a changed default
  // stops the test here.
  ASSERT_EQ(p.baud_rate, 19200);
  term().press("1");
  term().check([&] {
    EXPECT_EQ(current_menu, MENU_REMOTE);
    expect_chip_status();
    EXPECT_EQ(message(), "");
    EXPECT_EQ(std::string(chip_lists.manufacturer_table, 4), ":AMD");
  });
  term().type("3");  // the user list's definition: a new list with one type
  term().type("1");  // EPROM
  term().type("2");  // Fairchild
  // Storing the type sets notice -3, which makes the return to the remote-control menu read the
  // user list again.
  term().type("1");
  term().check([&] {
    EXPECT_EQ(current_menu, MENU_REMOTE);
    EXPECT_EQ(message(), "Schaltkreis-Typ in Anwenderliste gespeichert !");
    expect_chip_status();
    // One entry is 16 characters, the name padded with blanks, so the end mark is the 17th.
    EXPECT_EQ(std::string(chip_lists.user_list, 17), "NM2764          *");
  });
  run();
  // Nothing may stay queued: a leftover list ending would be taken as the start of the next reply.
  EXPECT_EQ(fenk.line().queued_for_pc(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, RemoteStartListEnd,
                         ::testing::Values(fenk::ListEnd::STAR, fenk::ListEnd::LF, fenk::ListEnd::CRLF),
                         [](const ::testing::TestParamInfo<fenk::ListEnd>& info) {
                           return info.param == fenk::ListEnd::STAR ? "Star" : info.param == fenk::ListEnd::LF ? "Lf" : "CrLf";
                         });

TEST_F(RemoteMenu, LaterEntriesSendOnlyTheRefreshAndShowTheNewType) {
  term().press("1");
  // Clearing inside a check drops the first entry's commands at the right moment; a direct call
  // here would run before they were sent.
  term().check([&] { fenk.core().clear_commands(); });
  term().press(keys::ESC);
  term().check([&] {
    EXPECT_EQ(current_menu, MENU_MAIN);
    // The FENK's type changes behind the menu's back (its own keys).
    fenk.core().set_socket_type(fenk.core().selected());
  });
  term().press("1");
  term().check([&] { EXPECT_EQ(screen().text(23, 22, 11), "AM27C256   "); });
  run();
  // remote_ready stays 1 after leaving the menu, so the second entry skips both lists.
  EXPECT_EQ(fenk.core().commands(), kRefresh);
}

// After the first time-out the remaining steps of the dialogue are skipped, so "S" is the only
// command. remote_ready stays 0, and the next attempt loads the lists again.
TEST_F(RemoteMenu, ASilentFenkSendsTheUserBackToTheMainMenu) {
  fenk.core().set_silent(true);
  term().press("1");
  term().check([&] {
    EXPECT_EQ(current_menu, MENU_MAIN);
    EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !");
    EXPECT_EQ(screen().text(2, 3, 10), "HAUPTMENUE");
  });
  run();
  EXPECT_EQ(remote_ready, 0);
  EXPECT_EQ(fenk.core().commands(), Commands{"S"});
}

// The opener's reason is appended to the usual message after two blanks.
TEST_F(RemoteMenu, APortThatCannotBeOpenedIsReportedWithItsReason) {
  fenk.opener().fail_with("Permission denied: /dev/ttyUSB0");
  term().press("1");
  term().check([&] { EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !  Permission denied: /dev/ttyUSB0"); });
  term().press("5");  // any other main-menu key: the reason was shown once
  term().check([&] { EXPECT_EQ(message(), ""); });
  run();
}

TEST_F(RemoteMenu, KeysLeadToTheirMenus) {
  remote_ready = 1;
  const struct {
    const char* key;
    int menu;
  } cases[] = {
      {"1", MENU_TYPE_ALL},     {"2", MENU_TYPE_USER},     {"3", MENU_USERLIST_DEF}, {"4", MENU_COPY},
      {"5", MENU_BLANK},        {"6", MENU_VERIFY},        {"7", MENU_ERASE},        {"8", MENU_PROGRAM},
      {"9", MENU_FILL},         {"A", MENU_ADDSUM},        {"a", MENU_ADDSUM},       {"b", MENU_CRCSUM},
      {"B", MENU_CRCSUM},       {"C", MENU_DEVICE_PARAMS}, {"c", MENU_DEVICE_PARAMS}, {"\x1b", MENU_MAIN},
      {"x", MENU_REMOTE},
  };
  for (const auto& c : cases) {
    next_menu = MENU_REMOTE;
    current_menu = MENU_REMOTE;
    // Calls the handler directly, without entering the target menu, so no FENK traffic is
    // involved. Both menu variables are reset for each case, because "x" passes only if next_menu
    // is left alone.
    menu_key_handlers[MENU_REMOTE](c.key[0] == '\x1b' ? KEY_ESC : static_cast<KeyCode>(c.key[0]), p);
    EXPECT_EQ(next_menu, c.menu) << c.key;
  }
  // Only "x" beeps; the lower-case letters count as valid keys.
  EXPECT_EQ(screen().bells(), 1);
}

// Notice -3 alone puts the user list before the refresh. Notice 1 has no text, so the message line
// must stay empty.
TEST_F(RemoteMenu, NoticesAreShownOnceAndAStoredTypeRereadsTheUserList) {
  const struct {
    int notice;
    const char* text;
    Commands sent;
  } cases[] = {
      {-1, "Automatische Schaltkreisauswahl ausgefuehrt !", kRefresh},
      {-2, "Schaltkreisauswahl ausgefuehrt !", kRefresh},
      {-3, "Schaltkreis-Typ in Anwenderliste gespeichert !", concat({kUserList, kRefresh})},
      {-4, "Keine Schaltkreis-Anwenderliste definiert !", kRefresh},
      {1, "", kRefresh},
  };
  // Marks the lists as loaded; otherwise the first case would also send the whole remote start.
  remote_ready = 1;
  for (const auto& c : cases) {
    fenk.core().clear_commands();
    remote_notice = static_cast<int16_t>(c.notice);
    enter_menu(MENU_REMOTE);
    EXPECT_EQ(message(), c.text) << c.notice;
    EXPECT_EQ(remote_notice, 0);
    EXPECT_EQ(fenk.core().commands(), c.sent) << c.notice;
  }
}

// Covers both kinds of result: a checksum, which needs a read from the FENK, and plain success,
// which needs none.
TEST_F(RemoteMenu, ResultStateShowsTheChecksumOrTheSuccessAndPassesTheKeyOn) {
  remote_ready = 1;
  remote_notice = 2;
  fenk.core().set_chip_blank(true);
  term().check([&] {
    // No sum has run: the FENK memory there still holds the tail of the chip end address.
    EXPECT_EQ(message(), "Additive  Summe =  7FFF");
    EXPECT_TRUE(screen().bold(21, 22));
    // The result state was entered, yet the remote-control menu is already current, so the queued
    // '4' is looked up in that menu's keys.
    EXPECT_EQ(current_menu, MENU_REMOTE);
  });
  term().press("4");
  enter_menu(MENU_SUM_RESULT);
  EXPECT_EQ(current_menu, MENU_COPY);
  // The sum's read, then the Copy menu's own status query.
  ASSERT_GE(fenk.core().commands().size(), 2u);
  // The four characters read are the last four of the status block's range, hence the "7FFF" of
  // the end address 07FFF above.
  EXPECT_EQ(Commands(fenk.core().commands().begin(), fenk.core().commands().begin() + 2),
            (Commands{"Y1,07284,07287", "C"}));

  remote_notice = -1;
  term().check([&] {
    EXPECT_EQ(message(), "Funktion ausgefuehrt !");
    // The frame character must be back even when no checksum is shown.
    EXPECT_EQ(screen().text(20, 42, 1), "═");
  });
  enter_menu(MENU_SUM_RESULT);
}

// The two texts stand on the two help pages named in remote_menu: the blank turns to the second,
// and "x" closes the help and brings the menu back.
TEST_F(RemoteMenu, HelpShowsBothPagesAndRepaintsTheMenu) {
  remote_ready = 1;
  term().press("?");
  term().check([&] {
    EXPECT_TRUE(screen().contains("In diesem Menue steuern Sie die FENK ueber die serielle Schnittstelle."));
  });
  term().press(" ");
  term().check([&] {
    EXPECT_TRUE(screen().contains("Jedes Menue umfasst 4 Anzeigefelder:"));
    EXPECT_FALSE(screen().contains("ESC = Hauptmenue"));
  });
  term().press("x");
  term().check([&] {
    EXPECT_EQ(screen().text(4, 3, 16), "ESC = Hauptmenue");
    EXPECT_FALSE(screen().contains("Jedes Menue umfasst 4 Anzeigefelder:"));
  });
  enter_menu(MENU_REMOTE);
  EXPECT_EQ(current_menu, MENU_REMOTE);
}

}  // namespace
}  // namespace talveros
