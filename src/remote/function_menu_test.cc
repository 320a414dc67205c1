/*
 * Drives the function menus with typed keys against a simulated FENK and checks the commands it
 * logged, the text on the screen and the menu and message state. Entering a menu already causes an
 * exchange, so most tests call take_commands() once to drop those commands before typing, and each
 * later expectation then covers only what has come since. A key sequence is carried out by
 * resume(), and a check block looks at the state between two inputs. Conditions set on the
 * simulator stay in force, so loops over several cases have to take them back.
 */
#include "remote/function_menu.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "remote/split_function.h"
#include "screen/console_key_watch.h"
#include "screen/menu_ids.h"
#include "serial/uart.h"
#include "testing/remote_menu_fixture.h"

namespace talveros {
namespace {

namespace keys = testing::keys;
using Commands = std::vector<std::string>;

class FunctionMenu : public testing::RemoteMenuTest {
 protected:
  // Tells the simulated FENK directly (as another menu would have) to select a type.
  void select(const std::string& name) {
    fenk::ChipRef ref = ref_of(name);
    char line[16];
    std::snprintf(line, sizeof line, "S%d,%02X,%02X\r", ref.group, ref.manufacturer, ref.type);
    for (const char* c = line; *c; ++c) fenk.core().receive(static_cast<uint8_t>(*c));
    // The reply and the logged command are dropped, so that the PC finds no answer it did not ask
    // for and the next take_commands() holds only what the menu sends.
    fenk.core().take_output();
    fenk.core().clear_commands();
  }
  // Looks at the raw bytes on the line, which include the closing '\r' that the logged commands
  // lack.
  bool sent(const std::string& bytes) { return fenk.line().sent_by_pc().find(bytes) != std::string::npos; }
  // The 38 columns from 42 reach to column 79, the frame's right edge. A row without a box
  // therefore reads as 37 blanks and "║".
  std::string box_row(int row) { return screen().text(row, 42, 38); }
};

// The last command is the line of the long form: the letter with the split digit, the RAM start,
// the chip start and the chip end. The values on the screen must agree with it field by field. The
// allowed split digits stand from row 11 on, so digit 6 is in row 17.
TEST_F(FunctionMenu, EntryWithRamAsksTheFenkAndSendsTheLine) {
  enter_menu(MENU_PROGRAM);
  EXPECT_EQ(take_commands(),
            (Commands{"P", "Y1,07248,07287", "Y1,071C3,071C3", "P0,00000,00000,07FFF"}));
  EXPECT_TRUE(sent("P0,00000,00000,07FFF\r"));
  auto& s = screen();
  EXPECT_EQ(s.text(2, 3, 13), "Programmieren");
  EXPECT_EQ(s.text(6, 3, 40), "  2 = RAM-Startadresse:         00000 he");
  EXPECT_EQ(s.text(7, 35, 5), "00000");
  EXPECT_EQ(s.text(8, 35, 5), "07FFF");
  EXPECT_EQ(s.text(9, 39, 1), "0");
  EXPECT_EQ(s.text(10, 3, 23), "      Erlaubte Auswahl ");
  EXPECT_EQ(s.text(17, 3, 19), "      6 = 32B-BYTE3");
  EXPECT_EQ(s.text(23, 3, 27), "Schaltkreis-Typ:   AM27C256");
  EXPECT_EQ(s.text(24, 3, 32), "Typ-Adressbereich: 00000 - 07FFF");
  EXPECT_EQ(s.text(23, 38, 27), "Splitt-Funktion:  BYTE-WISE");
  EXPECT_EQ(s.text(24, 38, 23), "RAM-Startadresse: 00000");
  EXPECT_TRUE(s.bold(23, 56));
  EXPECT_EQ(message(), "");
  // The list with seven digits, 0 to 6, is in use for this chip; a 16-bit chip gets the one with 0
  // to 2.
  EXPECT_EQ(byte_split_list, 1);
}

// In the short form the letter is followed directly by the chip start and the chip end, with no
// split digit and no RAM start. Key 2 is therefore the chip start here, while in the long form it
// is the RAM start.
TEST_F(FunctionMenu, EntryWithoutRamSendsTheShortLine) {
  const struct {
    int id;
    const char* title;
    const char* line;
  } cases[] = {{MENU_BLANK, "Blank", "B00000,07FFF"},
               {MENU_ERASE, "Erase", "E00000,07FFF"},
               {MENU_ADDSUM, "Additive Summe", "A00000,07FFF"},
               {MENU_CRCSUM, "Zyklische Summe", "K00000,07FFF"}};
  for (auto& c : cases) {
    fenk.line().clear_sent();
    enter_menu(c.id);
    std::string letter(1, c.line[0]);
    EXPECT_EQ(take_commands(), (Commands{letter, "Y1,07248,07287", "Y1,071C3,071C3", c.line}));
    // The line has 12 characters (a letter, two addresses of five digits and a comma), and with
    // the '\r' these are the last 13 bytes sent.
    EXPECT_EQ(fenk.line().sent_by_pc().substr(fenk.line().sent_by_pc().size() - 13),
              std::string(c.line) + "\r");
    EXPECT_EQ(screen().text(2, 3, static_cast<int>(strlen(c.title))), c.title);
    EXPECT_EQ(screen().text(6, 3, 40), "  2 = Schaltkreis-Startadresse  00000 he");
    EXPECT_EQ(screen().text(7, 35, 5), "07FFF");
    EXPECT_EQ(screen().text(23, 38, 16), std::string(16, ' '));  // no split half
  }
}

// Each address typed sends the whole line again, not just the changed field. A refused value stays
// in the line and on the screen, so it makes the next line fail too, even if the field typed then
// is good.
TEST_F(FunctionMenu, AddressesAreSentAsTheyAreTypedAndRefusedOnesStay) {
  enter_menu(MENU_PROGRAM);
  take_commands();
  term().type("3");
  term().type("7ff\r");
  term().check([&] {
    EXPECT_EQ(take_commands(), Commands{"P0,00000,007FF,07FFF"});
    EXPECT_EQ(screen().text(7, 35, 5), "007FF");
    EXPECT_EQ(screen().text(24, 22, 13), "007FF - 07FFF");
    EXPECT_EQ(message(), "");
  });
  term().type("4");
  term().type("8000\r");  // past the chip's end
  term().check([&] {
    EXPECT_EQ(take_commands(), Commands{"P0,00000,007FF,08000"});
    EXPECT_EQ(message(), "Falsche Schaltkreis-Endadresse eingegeben !");
    EXPECT_EQ(screen().text(8, 35, 5), "08000");
    EXPECT_EQ(screen().text(24, 22, 13), "007FF - 07FFF");  // the status keeps what the FENK has
  });
  term().type("2");
  term().type("1\r");
  term().check([&] {
    EXPECT_EQ(take_commands(), Commands{"P0,00001,007FF,08000"});  // the refused end goes again
    // The message names the field just typed, although it is the end address 08000, still in the
    // line, that the FENK refuses.
    EXPECT_EQ(message(), "Falsche RAM-Startadresse eingegeben !");
  });
  term().type("4");
  // With the end back at 07FFF the whole line is accepted, and the RAM start typed one step
  // earlier now stands in the status.
  term().type("7FFF\r");
  resume();
  EXPECT_EQ(take_commands(), Commands{"P0,00001,007FF,07FFF"});
  EXPECT_EQ(screen().text(24, 56, 5), "00001");
  EXPECT_EQ(message(), "");
}

// Keys 4 and 5 are the end address and the split digit of the long form. Here they count as
// unknown keys like the x: one bell each and nothing sent. Key 3 sets the end address in this
// form.
TEST_F(FunctionMenu, KeysWithoutMeaningInTheShortForm) {
  enter_menu(MENU_BLANK);
  take_commands();
  term().type("45x");
  resume();
  EXPECT_EQ(screen().bells(), 3);
  EXPECT_TRUE(take_commands().empty());
  term().type("3");
  term().type("100\r");
  resume();
  EXPECT_EQ(take_commands(), Commands{"B00000,00100"});
}

// A successful run ends with the reply to "X", so neither an error report nor a closing "N" is
// asked for.
TEST_F(FunctionMenu, SuccessfulRunShowsTheResultInTheRemoteMenu) {
  enter_menu(MENU_PROGRAM);
  take_commands();
  term().type("1");
  resume();
  EXPECT_EQ(take_commands(), (Commands{"N", "N", "X"}));  // no refresh after a function
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(message(), "Funktion ausgefuehrt !");
  EXPECT_EQ(screen().text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(screen().text(23, 38, 20), std::string(20, ' '));
  // function_run() sets the notice to -1 on success; it is back at 0 once the message has been
  // shown.
  EXPECT_EQ(remote_notice, 0);
}

// After "X" the first "N" fetches the error report and the second closes the run. No "Y1" follows,
// because the details are read only for a failure on the chip. An unknown letter gives an empty
// message, which still replaces the waiting text.
TEST_F(FunctionMenu, EveryErrorReportHasItsMessage) {
  const struct {
    const char* what;
    void (*shape)(fenk::FenkCore&);
    const char* message;
  } cases[] = {
      {"W", [](fenk::FenkCore& f) { f.fail_next_run({'W', 0}); },
       "Falsche Adresseneingabe oder RAM-Pufferueberlauf !"},
      {"N", [](fenk::FenkCore& f) { f.set_chip_inserted(false); },
       "Ist ein Schaltkreis im richtigen Sockel eingesetzt ?"},
      {"D", [](fenk::FenkCore& f) { f.set_chip_reversed(true); },
       "Ist der Schaltkreis verkehrt eingesetzt ?"},
      {"S", [](fenk::FenkCore& f) { f.fail_next_run({'S', 0}); }, "Silicon Identifier nicht lesbar !"},
      {"A", [](fenk::FenkCore& f) { f.fail_next_run({'A', 0}); }, "Autom. Typidentifikation gesperrt !"},
      {"M", [](fenk::FenkCore& f) { f.fail_next_run({'M', 0}); },
       "Kein Schaltkreis (Adapter) im Sockel !"},
      {"other", [](fenk::FenkCore& f) { f.fail_next_run({'Q', 0}); }, ""},
  };
  for (auto& c : cases) {
    enter_menu(MENU_PROGRAM);
    c.shape(fenk.core());
    take_commands();
    term().type("1");
    resume();
    EXPECT_EQ(take_commands(), (Commands{"N", "N", "X", "N", "N"})) << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
    EXPECT_EQ(current_menu, MENU_PROGRAM) << c.what;
    EXPECT_EQ(box_row(16), std::string(37, ' ') + "║") << c.what;  // no error details
    // Without this a missing or reversed chip would carry over into the cases that follow.
    fenk.core().set_chip_inserted(true);
    fenk.core().set_chip_reversed(false);
  }
}

// The run is closed with "N" before the details are read with "Y1". Blank compares with no RAM, so
// the RAM row stays empty, while the chip row gives the byte 00 found at address 00000.
TEST_F(FunctionMenu, ChipFailureShowsTheDetailsInOneOrTwoLines) {
  fenk.core().set_chip_blank(false);  // chip byte 0 is 00h
  enter_menu(MENU_BLANK);
  take_commands();
  term().type("1");
  term().check([&] {
    EXPECT_EQ(take_commands(), (Commands{"N", "N", "X", "N", "N", "Y1,0726E,07287"}));
    EXPECT_EQ(message(), "Schaltkreis nicht geloescht !");
    // The box is joined to the frame, with ╣ in the right edge and ╩ in row 20. Taking it away
    // must therefore put ║ and ═ back, not just blanks.
    EXPECT_EQ(box_row(16), "╔════════════════════════════════════╣");
    EXPECT_EQ(screen().text(17, 60, 19), "Daten:   Adresse:  ");
    EXPECT_EQ(box_row(18), "║ RAM:" + std::string(31, ' ') + "║");
    EXPECT_EQ(box_row(19), "║ Schaltkreis:      00      00000    ║");
    EXPECT_TRUE(screen().bold(19, 62));
    EXPECT_EQ(screen().text(20, 42, 1), "╩");
  });
  // Any action takes the box away and restores the frame.
  term().type("2");
  term().type("0\r");
  resume();
  for (int r = 16; r <= 19; ++r) EXPECT_EQ(screen().text(r, 42, 37), std::string(37, ' ')) << r;
  EXPECT_EQ(screen().text(20, 42, 1), "═");
  EXPECT_EQ(screen().text(16, 79, 1), "║");
  EXPECT_EQ(message(), "");

  // Verify against a RAM of FFh: the RAM byte and the chip byte.
  enter_menu(MENU_VERIFY);
  take_commands();
  term().type("1");
  resume();
  EXPECT_EQ(message(), "Datenvergleichsfehler !");
  EXPECT_EQ(box_row(18), "║ RAM:              FF      00000    ║");
  EXPECT_EQ(box_row(19), "║ Schaltkreis:      00      00000    ║");
}

// The same kind letter can read differently by member: 'L' has a message of its own in Verify but
// only the general one in Copy. Members that know no message for a kind say "Funktion nicht
// ausgefuehrt !", and Fill and the checksums also show no box.
TEST_F(FunctionMenu, ChipFailureKindsByMember) {
  const struct {
    int id;
    char kind;
    const char* message;
    bool box;
  } cases[] = {
      {MENU_VERIFY, 'L', "Datenvergleichsfehler bei unterem Vcc-Grenzwert !", true},
      {MENU_PROGRAM, 'H', "Datenvergleichsfehler bei oberem Vcc-Grenzwert !", true},
      {MENU_PROGRAM, 'T', "Fehler Illegal-Bit-Test !", true},
      {MENU_PROGRAM, 'R', "Datenvergleichsfehler (Lesen nach Programmieren) !", true},
      {MENU_ERASE, 'A', "Schaltkreis nicht loeschbar !", true},
      // Erase has messages only for its own kinds; any other kind still shows the details.
      {MENU_ERASE, 'L', "Funktion nicht ausgefuehrt !", true},
      {MENU_COPY, 'L', "Datenvergleichsfehler !", true},
      {MENU_FILL, 'L', "Funktion nicht ausgefuehrt !", false},
      {MENU_ADDSUM, 'S', "Funktion nicht ausgefuehrt !", false},
  };
  for (auto& c : cases) {
    enter_menu(c.id);
    // The first value is the letter of the error report and the second the kind of a failure on
    // the chip. With 0 for the letter only the chip failure is reported.
    fenk.core().fail_next_run({0, c.kind});
    take_commands();
    term().type("1");
    resume();
    EXPECT_EQ(message(), c.message) << c.id << c.kind;
    EXPECT_EQ(screen().text(17, 60, 6) == "Daten:", c.box) << c.id << c.kind;
    EXPECT_EQ(current_menu, c.id);
    term().press(keys::ESC);  // takes the box away for the next case
    resume();
  }
}

// Passes the PC's bytes on to the simulated FENK, which falls silent once the command `from`
// has come (it is logged, but never answered).
class SilentFrom : public SerialPeer {
 public:
  SilentFrom(fenk::FenkLink& fenk, std::string from) : fenk_(fenk), from_(std::move(from)) {}
  void on_byte(uint8_t byte) override {
    if (byte == '\r') {
      // The silence has to begin before the '\r' is passed on below, because that byte completes
      // the command and would bring the reply.
      if (text_ == from_) fenk_.core().set_silent(true);
      text_.clear();
    } else {
      text_ += static_cast<char>(byte);
    }
    fenk_.on_byte(byte);
  }
  bool cts() const override { return fenk_.cts(); }
  void on_time(SerialClock::time_point now) override { fenk_.on_time(now); }

 private:
  fenk::FenkLink& fenk_;
  // Compared with a whole line, without its '\r'.
  std::string from_;
  std::string text_;
};

// The run itself is over and closed when the link fails, yet the time-out counts like any other:
// the menu is left and no failure message of the chip remains.
TEST_F(FunctionMenu, TimeOutWhileFetchingTheErrorDetailsLeavesForTheMainMenu) {
  fenk.core().set_chip_blank(false);
  enter_menu(MENU_BLANK);
  take_commands();
  SilentFrom peer(fenk, "Y1,0726E,07287");
  fenk.line().attach(&peer);
  term().type("1");
  resume();
  // The peer is a local object, so the fixture's FENK goes back on the line before the peer is
  // destroyed.
  fenk.line().attach(&fenk);
  EXPECT_EQ(take_commands(), (Commands{"N", "N", "X", "N", "N", "Y1,0726E,07287"}));
  EXPECT_EQ(current_menu, MENU_MAIN);
  EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !");
}

TEST_F(FunctionMenu, ChecksumsComeFromTheFenkAfterTheRun) {
  enter_menu(MENU_ADDSUM);
  term().type("1");
  resume();
  EXPECT_EQ(current_menu, MENU_REMOTE);
  // 8000h times FFh is 7F8000h, and the four digits shown are its low 16 bits, 8000.
  EXPECT_EQ(message(), "Additive  Summe =  8000");  // 8000h bytes of FFh
  EXPECT_TRUE(screen().bold(21, 22));

  // The cyclic sum right after: its own result replaces the first.
  take_commands();
  term().type("B");
  term().type("1");
  resume();
  std::string crc;
  // The sum stands in the FENK's memory as four characters, so the bytes are joined as text
  // without any conversion.
  for (int a = 0x07284; a <= 0x07287; ++a) crc += static_cast<char>(fenk.core().memory(a));
  EXPECT_EQ(take_commands(), (Commands{"K", "Y1,07248,07287", "Y1,071C3,071C3", "K00000,07FFF", "N",
                                       "N", "X", "Y1,07284,07287"}));
  EXPECT_EQ(message(), "Zyklische Summe =  " + crc);
  // If both sums were 8000, the message above could not tell a new result from the one left by the
  // first run.
  EXPECT_NE(crc, "8000");
}

// No run took place, so remote_notice keeps its 0 and the remote menu does not read a sum from the
// FENK.
TEST_F(FunctionMenu, EscapeFromASumShowsNoSum) {
  enter_menu(MENU_CRCSUM);
  take_commands();
  term().press(keys::ESC);
  resume();
  EXPECT_TRUE(take_commands().empty());
  EXPECT_EQ(current_menu, MENU_REMOTE);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(remote_notice, 0);
}

// The digit goes out in the line first and is checked against the list afterwards, so "C7" does
// reach the FENK. The wrong digit stays on the screen until another is typed.
TEST_F(FunctionMenu, SplitDigitsAreCheckedAfterTheFenkSawThem) {
  enter_menu(MENU_COPY);
  take_commands();
  term().type("5");
  term().type("7\r");
  term().check([&] {
    EXPECT_EQ(take_commands(), Commands{"C7,00000,00000,07FFF"});
    EXPECT_EQ(message(), "Falsche Splittnummer! (Splittnummer von 0 bis 6 waehlen)");
    EXPECT_EQ(screen().bells(), 1);
    EXPECT_EQ(screen().text(9, 39, 1), "7");
  });
  term().type("5");
  term().type("2\r");
  resume();
  EXPECT_EQ(take_commands(), Commands{"C2,00000,00000,07FFF"});
  EXPECT_EQ(screen().text(23, 56, 9), "16B-BYTE1");
  EXPECT_TRUE(screen().bold(23, 56));
  EXPECT_EQ(message(), "");

  // A 16-bit chip offers 0 to 2, and its status names the split in use.
  select("dPD27C1024");
  enter_menu(MENU_FILL);
  EXPECT_EQ(screen().text(13, 3, 19), "      2 = 32B-HALF1");
  // Row 14 would hold digit 3, which only the longer list has.
  EXPECT_EQ(screen().text(14, 3, 20), std::string(20, ' '));
  term().type("5");
  term().type("3\r");
  term().check([&] {
    EXPECT_EQ(message(), "Falsche Splittnummer! (Splittnummer von 0 bis 2 waehlen)");
  });
  term().type("5");
  term().type("2\r");
  term().press(keys::ESC);
  resume();
  enter_menu(MENU_FILL);  // asked again: the FENK now holds split 2
  EXPECT_EQ(screen().text(9, 39, 1), "2");
  EXPECT_EQ(screen().text(23, 56, 9), "32B-HALF1");
  EXPECT_EQ(take_commands().back(), "F2,00000,00000,1FFFF");
}

// Calls the split functions directly on a reply filled by hand, with the split name in the nine
// characters from index 9 and the number of the list at index 2.
TEST_F(FunctionMenu, AStatusWithoutAKnownSplitKeepsItsMessage) {
  start();
  std::memset(p.response, ' ', sizeof p.response);
  std::memcpy(p.response + 9, "?????????", 9);
  p.response[2] = 7;  // neither list
  p.param_line[1] = 'Q';  // left by an earlier line
  EXPECT_FALSE(split_default(p, 9));
  // The digit falls back to '0' even though the call fails, so the 'Q' cannot go out with a later
  // line.
  EXPECT_EQ(p.param_line[1], '0');
  EXPECT_EQ(message(), "Splitt-Funktion-Fehler !");
  EXPECT_FALSE(split_offer(p));
  EXPECT_EQ(message(), "Splitt-Auswahl nicht moeglich ( 0 oder 1 nicht vorhanden)");
  EXPECT_EQ(line_state, LINE_FAULT);
}

TEST_F(FunctionMenu, EscapeEndsTheWaitForAFenkThatNeverFinishes) {
  // The key arrives while the PC waits for "X": it is typed when the link first looks for keys.
  struct EscapeWhileWaiting : KeyWatch {
    explicit EscapeWhileWaiting(testing::FakeTerminal& t) : terminal(t) {}
    bool key_pending() override {
      if (!typed) terminal.type_ahead("\x1b");
      // Puts in a single ESC however often the link asks; further ones would be left over and
      // break the keys_left() check below.
      typed = true;
      return console_key_watch().key_pending();
    }
    KeyCode take_key() override { return console_key_watch().take_key(); }
    WakeSource* wake() override { return nullptr; }
    testing::FakeTerminal& terminal;
    bool typed = false;
  } escape(term());
  serial_link().use_keys(&escape);
  fenk.core().set_run_hangs(true);
  enter_menu(MENU_ERASE);
  take_commands();
  term().type("1");
  auto before = fenk.line().now();
  resume();
  // The watch above is a local object, so the link must be given the console's again before the
  // test ends.
  serial_link().use_keys(&console_key_watch());
  // ESC ended it, not the limit of the untimed wait (the line's clock would show that).
  EXPECT_LT(fenk.line().now() - before, UNTIMED_WAIT_LIMIT / 2);
  EXPECT_EQ(term().keys_left(), 0u);
  // With no answer to "X" the run is given up at once: no error report is fetched and no closing
  // "N" is sent.
  EXPECT_EQ(take_commands(), (Commands{"N", "N", "X"}));
  EXPECT_EQ(current_menu, MENU_MAIN);
  EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !");
}

TEST_F(FunctionMenu, TimeOutsLeaveForTheMainMenu) {
  fenk.core().set_silent(true);
  // One member with the RAM start and one without, as both forms must leave on a time-out at
  // entry.
  for (int id : {MENU_COPY, MENU_BLANK}) {
    enter_menu(id);
    EXPECT_EQ(current_menu, MENU_MAIN) << id;
    EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !") << id;
  }
}

// Leaving the help goes through the whole entry again, so the menu is rebuilt from what the FENK
// holds and not from values kept on the PC.
TEST_F(FunctionMenu, HelpAsksTheFenkAgain) {
  enter_menu(MENU_VERIFY);
  take_commands();
  term().type("?");
  term().type("x");
  resume();
  EXPECT_EQ(current_menu, MENU_VERIFY);
  EXPECT_EQ(take_commands(), (Commands{"V", "Y1,07248,07287", "Y1,071C3,071C3", "V0,00000,00000,07FFF"}));
  EXPECT_EQ(screen().text(2, 3, 6), "Verify");
}

}  // namespace
}  // namespace talveros
