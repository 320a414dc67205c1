// Menu 22 against the in-process FENK simulator (256 KiB of RAM, PC buffer of 50000H bytes):
// painting, the PC-side corrections, the FENK's verdicts, and keys 1 and 6 running a transfer.
#include "transfer/transfer_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "testing/fenk_link.h"
#include "testing/screen_fixture.h"
#include "transfer/transfer_start.h"

namespace talveros {
namespace {

namespace keys = testing::keys;
using Commands = std::vector<std::string>;

// The last buffer address is 4FFFF, so the cases below use 4FFFF as the highest value kept and
// 50000 as the first one beyond it.
constexpr int32_t BUFFER = 0x50000;
// Addresses 0 to 3FFFF exist in the FENK. The cases below pair 3FFFF, which it accepts, with
// 40000, which it refuses.
constexpr size_t FENK_RAM = 0x40000;

// Only the RAM size is set; the other options keep the simulator's defaults.
fenk::FenkOptions ram_options() {
  fenk::FenkOptions o;
  o.ram_size = FENK_RAM;
  return o;
}

// Tables fill this by position, so the order matters: the three values of a send, then the three
// of a receive. The defaulted comparison checks all six at once, which also catches a key that
// changes a field it should leave alone.
struct Fields {
  int32_t send_start, send_end, dev_start, recv_start, recv_end, recv_buf;
  bool operator==(const Fields&) const = default;
};

// Lets a failed comparison print the addresses in hex, as the tables and the screen write them.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << std::hex << "{" << f.send_start << ", " << f.send_end << ", " << f.dev_start << ", " << f.recv_start
            << ", " << f.recv_end << ", " << f.recv_buf << "}";
}

class TransferMenu : public testing::ScreenTest {
 protected:
  // The link is a member and so is built after the ScreenTest base but before start() runs in the
  // body.
  TransferMenu() : fenk(ram_options()) { start(BUFFER); }

  // Writes straight into the ParamBlock, past the checks of the menu keys, so a test can begin
  // from ranges the keys would not accept. All six fields are written, so nothing is left over
  // from the case before.
  void set(const Fields& f) {
    p.xfer_send_start = f.send_start;
    p.xfer_send_end = f.send_end;
    p.xfer_dev_start = f.dev_start;
    p.xfer_recv_dev_start = f.recv_start;
    p.xfer_recv_dev_end = f.recv_end;
    p.xfer_recv_buf_start = f.recv_buf;
  }
  Fields fields() const {
    return {p.xfer_send_start, p.xfer_send_end,     p.xfer_dev_start,
            p.xfer_recv_dev_start, p.xfer_recv_dev_end, p.xfer_recv_buf_start};
  }
  // Enters the menu, presses the key, types the entry (if any) and ENTER.
  void press(const std::string& key, const std::string& entry = "") {
    // The keys are queued before the menu is entered because enter_menu() consumes them while it
    // runs; the caller looks at the result afterwards. Without an entry no ENTER is queued, which
    // suits keys that act at once, such as 1, 6 and ESC.
    term().type(key);
    if (!entry.empty()) {
      term().type(entry);
      term().press(keys::ENTER);
    }
    enter_menu(MENU_TRANSFER);
  }
  // The commands after the "R1,0,0,0" of the entry.
  Commands after_entry() {
    // Works on a copy, so the simulator's log stays as it is. Entering the menu logs its own route
    // command, so a test that presses several keys must clear the log before each press, or older
    // commands show up in the result.
    Commands c = fenk.core().commands();
    // A function that returns a value cannot use ASSERT, so the check goes on after a failure and
    // the if below keeps front() and erase() off an empty vector.
    EXPECT_FALSE(c.empty());
    if (!c.empty()) {
      EXPECT_EQ(c.front(), "R1,0,0,0");
      c.erase(c.begin());
    }
    return c;
  }

  fenk::FenkLink fenk;
};

// End addresses are inclusive, so the painted lengths are end - start + 1: 2FF - 100 + 1 = 200 for
// the send and 3F - 20 + 1 = 20 for the receive.
TEST_F(TransferMenu, EntryAsksTheFenkThenPaintsBothHalvesAndTheStatusField) {
  set({0x100, 0x2FF, 0x10, 0x20, 0x3F, 0x4000});
  enter_menu(MENU_TRANSFER);
  auto& s = screen();
  EXPECT_EQ(fenk.core().commands(), (Commands{"R1,0,0,0"}));
  EXPECT_EQ(s.text(2, 3, 27), "PC-Puffer senden/empfangen ");
  EXPECT_EQ(s.text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(s.text(6, 3, 33), "  1 = Senden (PC -> FENK (Port2))");
  EXPECT_EQ(s.text(12, 3, 36), "  6 = Empfangen (PC <- FENK (Port2))");
  const struct {
    int row;
    const char* line;
  } rows[] = {{7, "  2 = Puffer-Startadresse:       00100 hex"}, {8, "  3 = Puffer-Endadresse:         002FF hex"},
              {9, "  4 = Puffer-Laenge:             00200 hex"}, {10, "  5 = FENK-RAM-Startadresse:     00010 hex"},
              {13, "  7 = FENK-RAM-Startadresse:     00020 hex"}, {14, "  8 = FENK-RAM-Endadresse:       0003F hex"},
              {15, "  9 = FENK-RAM-Laenge:           00020 hex"}, {16, "  A = Puffer-Startadresse:       04000 hex"}};
  for (const auto& r : rows) EXPECT_EQ(s.text(r.row, 3, 42), r.line) << r.row;
  EXPECT_EQ(s.text(23, 3, 76), "Senden: Puffer 00100 - 002FF         Empfangen: FENK-RAM 00020 - 0003F      ");
  EXPECT_EQ(s.text(24, 3, 76), "        FENK-RAM-Start 00010                    Puffer-Start     04000      ");
  // Column 18 is the first digit of 00100 and column 68 in the next row the first digit of 04000;
  // column 3 is the "S" of "Senden". The addresses are bold, the labels are not.
  EXPECT_TRUE(s.bold(23, 18));
  EXPECT_TRUE(s.bold(24, 68));
  EXPECT_FALSE(s.bold(23, 3));
  EXPECT_EQ(message(), "");
  EXPECT_EQ(s.text(19, 3, 8), "Auswahl:");
}

// The route command on entry gets no answer, so the menu never becomes usable. The message has to
// be still there once the main menu is painted.
TEST_F(TransferMenu, ASilentFenkSendsTheUserBackToTheMainMenu) {
  fenk.core().set_silent(true);
  enter_menu(MENU_TRANSFER);
  EXPECT_EQ(current_menu, MENU_MAIN);
  EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !");
  EXPECT_EQ(screen().text(2, 3, 10), "HAUPTMENUE");
}

// An address past the buffer is cut to 4FFFF, and a start and end that cross are made equal by
// moving the other one. Start 50000 needs both steps: it becomes 4FFFF, then the end follows from
// 7FF, and only the first correction is reported. A length sets the end: 100 + 10 - 1 = 10F, while
// length 0 gives the same end as length 1. Key A refuses instead of cutting: the receive range has
// 800 bytes, so 4F800 ends exactly at 4FFFF, and 4F801 would end at 50000 and leaves the old
// value.
TEST_F(TransferMenu, PcSideKeysCorrectTheirEntriesWithoutAskingTheFenk) {
  const Fields base = {0x100, 0x7FF, 0, 0, 0x7FF, 0};
  const struct {
    const char* key;
    const char* entry;
    Fields expected;
    const char* message;
  } cases[] = {
      {"2", "200", {0x200, 0x7FF, 0, 0, 0x7FF, 0}, ""},
      {"2", "800", {0x800, 0x800, 0, 0, 0x7FF, 0}, "Eingegebene Puffer-Startadresse war groesser als Puffer-Endadresse !"},
      {"2", "50000", {0x4FFFF, 0x4FFFF, 0, 0, 0x7FF, 0}, "Adress-Eingabe war groesser als max. Pufferadresse (= 4FFFFH)"},
      {"3", "900", {0x100, 0x900, 0, 0, 0x7FF, 0}, ""},
      {"3", "80", {0x100, 0x100, 0, 0, 0x7FF, 0}, "Eingegebene Puffer-Endadresse war kleiner als Puffer-Startadresse !"},
      {"3", "FFFFF", {0x100, 0x4FFFF, 0, 0, 0x7FF, 0}, "Adress-Eingabe war groesser als max. Pufferadresse (= 4FFFFH)"},
      {"4", "10", {0x100, 0x10F, 0, 0, 0x7FF, 0}, ""},
      {"4", "0", {0x100, 0x100, 0, 0, 0x7FF, 0}, ""},
      {"4", "4FF01", {0x100, 0x4FFFF, 0, 0, 0x7FF, 0}, "Puffer-Laenge zu gross ... (Begrenzung auf max. Puffergroesse) !"},
      {"A", "4F800", {0x100, 0x7FF, 0, 0, 0x7FF, 0x4F800}, ""},
      {"a", "4F801", {0x100, 0x7FF, 0, 0, 0x7FF, 0}, "Eingegebene Puffer-Startadr. zu gross; fuehrt zu Puffer-Ueberlauf !"},
  };
  for (const auto& c : cases) {
    set(base);
    // Each press enters the menu anew and logs another route command, and after_entry() strips
    // just one.
    fenk.core().clear_commands();
    press(c.key, c.entry);
    EXPECT_EQ(fields(), c.expected) << c.key << " " << c.entry;
    EXPECT_EQ(message(), c.message) << c.key << " " << c.entry;
    EXPECT_EQ(after_entry(), Commands{}) << c.key << " " << c.entry;
    EXPECT_EQ(current_menu, MENU_TRANSFER);
  }
  // The lengths are shown as recomputed, key A leaves its digits in the output line.
  EXPECT_EQ(screen().text(9, 36, 5), "00700");
  // Offset 15 is where the third address of an output line begins, after "O1," and two groups of
  // five digits and a comma. The refused 4F801 has left zeros there.
  EXPECT_EQ(std::string(p.param_line + 15, 5), "00000");
  set(base);
  press("A", "1234");
  EXPECT_EQ(std::string(p.param_line + 15, 5), "01234");
}

// The FENK judges the entered value first, together with the old values of the other fields; only
// then does the PC correct or refuse. That is why key 7 with 900 sends the old end 007FF although
// the end becomes 900 as well. A range that would overrun the PC buffer changes nothing: with the
// buffer start at 4F900, device range 0 to 7FF would end at 500FF. For key 9 the end is computed
// before sending: 100 + 3FF00 - 1 = 3FFFF fits, 3FF01 gives 40000.
TEST_F(TransferMenu, DeviceSideKeysAreJudgedByTheFenkThenByTheBuffer) {
  const Fields base = {0, 0x7FF, 0x100, 0x100, 0x7FF, 0};
  const struct {
    const char* key;
    const char* entry;
    // Set per case, because the overflow cases need a receive buffer start close enough to the end
    // of the buffer.
    Fields start;
    Fields expected;
    std::string line;  // the line the FENK was sent
    const char* message;
  } cases[] = {
      {"5", "3FFFF", base, {0, 0x7FF, 0x3FFFF, 0x100, 0x7FF, 0}, "I1,1,3FFFF", ""},
      {"5", "40000", base, base, "I1,1,40000", "Eingegebene FENK-RAM-Startadr. war groesser als FENK-RAM-Ausbau !"},
      {"7", "200", base, {0, 0x7FF, 0x100, 0x200, 0x7FF, 0}, "O1,00200,007FF,00000", ""},
      {"7", "40000", base, base, "O1,40000,007FF,00000", "Eingegebene FENK-RAM-Startadr. war groesser als RAM-Ausbau !"},
      {"7", "900", base, {0, 0x7FF, 0x100, 0x900, 0x900, 0}, "O1,00900,007FF,00000",
       "Eingegebene FENK-RAM-Startadr. war groesser als FENK-RAM-Endadr. !"},
      {"7", "0", {0, 0x7FF, 0x100, 0x100, 0x7FF, 0x4F900}, {0, 0x7FF, 0x100, 0x100, 0x7FF, 0x4F900},
       "O1,00000,007FF,4F900", "Eingegebene FENK-RAM-Startadr. zu klein; fuehrt zu Puffer-Ueberlauf !"},
      {"8", "3FFFF", base, {0, 0x7FF, 0x100, 0x100, 0x3FFFF, 0}, "O1,00100,3FFFF,00000", ""},
      {"8", "40000", base, base, "O1,00100,40000,00000", "Eingegebene FENK-RAM-Endadr. war groesser als RAM-Ausbau !"},
      {"8", "80", base, {0, 0x7FF, 0x100, 0x80, 0x80, 0}, "O1,00100,00080,00000",
       "Eingegebene FENK-RAM-Endadr. war kleiner als FENK-RAM-Startadr. !"},
      {"8", "3FFFF", {0, 0x7FF, 0x100, 0x100, 0x7FF, 0x20000}, {0, 0x7FF, 0x100, 0x100, 0x7FF, 0x20000},
       "O1,00100,3FFFF,20000", "Eingegebene FENK-RAM-Endadr. zu gross; fuehrt zu Puffer-Ueberlauf !"},
      {"9", "0", base, {0, 0x7FF, 0x100, 0x100, 0x100, 0}, "O1,00100,00100,00000", ""},
      {"9", "3FF00", base, {0, 0x7FF, 0x100, 0x100, 0x3FFFF, 0}, "O1,00100,3FFFF,00000", ""},
      {"9", "3FF01", base, base, "O1,00100,40000,00000",
       "Eingegebene FENK-RAM-Laenge zu gross; fuehrt zu FENK-RAM-Ueberlauf !"},
      {"9", "30000", {0, 0x7FF, 0x100, 0x100, 0x7FF, 0x20001}, {0, 0x7FF, 0x100, 0x100, 0x7FF, 0x20001},
       "O1,00100,300FF,20001", "Eingegebene FENK-RAM-Laenge zu gross; fuehrt zu Puffer-Ueberlauf !"},
      // Beyond the 20-bit address space the length is refused without asking the FENK.
      {"9", "FFF01", base, base, "", "Eingegebene FENK-RAM-Laenge zu gross; fuehrt zu FENK-RAM-Ueberlauf !"},
  };
  for (const auto& c : cases) {
    set(c.start);
    fenk.core().clear_commands();
    press(c.key, c.entry);
    EXPECT_EQ(fields(), c.expected) << c.key << " " << c.entry;
    EXPECT_EQ(message(), c.message) << c.key << " " << c.entry;
    // An empty line in the table stands for no command at all, not for an empty command.
    EXPECT_EQ(after_entry(), c.line.empty() ? Commands{} : Commands{c.line}) << c.key << " " << c.entry;
    EXPECT_EQ(current_menu, MENU_TRANSFER);
  }
}

// An output line has 20 characters, "O1," with three five-digit addresses and two commas. With the
// carriage return that makes 21 bytes for key 7; keys 8 and 9 add three zero bytes, making 24.
TEST_F(TransferMenu, NewFenkEndAndLengthAreCheckedWithTheBytesAfterTheLineEnd) {
  for (const char* key : {"7", "8", "9"}) {
    fenk.line().clear_sent();
    press(key, "10");
    std::string sent = fenk.line().sent_by_pc();
    // Skips the route command sent on entry. If no output line was sent, find() gives npos and
    // substr() throws, which fails the test.
    std::string tail = sent.substr(sent.find("O1,"));
    EXPECT_EQ(tail.size(), std::string(key) == "7" ? 21u : 24u) << key;
    if (tail.size() == 24) {
      // The length is passed because the literal would otherwise end at its first zero byte.
      EXPECT_EQ(tail.substr(20), std::string("\r\0\0\0", 4)) << key;
    }
  }
}

// Sends 800 bytes from 10 to 80F, then fetches 1000 bytes from 12345 to 13344. The second half was
// never sent, so it must come back as the FF of the untouched FENK RAM; this shows that the
// receive follows its own range and not that of the send.
TEST_F(TransferMenu, KeysOneAndSixMoveTheBufferThroughTheFenkRam) {
  for (int32_t a = 0; a < 0x1000; ++a) pc_buffer.write(a, static_cast<uint8_t>(a * 7 + 3));
  set({0x10, 0x80F, 0x12345, 0x12345, 0x13344, 0x20000});
  press("1");
  EXPECT_EQ(message(), "Senden beendet.");
  EXPECT_EQ(after_entry(), (Commands{"I1,1,12345", "X"}));
  // ASSERT stops at the first wrong byte instead of reporting up to 2048 of them.
  for (int i = 0; i < 0x800; ++i) ASSERT_EQ(fenk.core().ram()[0x12345 + i], pc_buffer.read(0x10 + i)) << i;
  // The bytes just before and just after the block must be untouched, which catches a transfer
  // that is shifted or one byte too long.
  EXPECT_EQ(fenk.core().ram()[0x12344], 0xFF);
  EXPECT_EQ(fenk.core().ram()[0x12345 + 0x800], 0xFF);

  fenk.core().clear_commands();
  press("6");
  EXPECT_EQ(message(), "Empfang beendet.");
  EXPECT_EQ(after_entry(), (Commands{"O1,12345,13344,20000", "X"}));
  for (int i = 0; i < 0x1000; ++i)
    ASSERT_EQ(pc_buffer.read(0x20000 + i), i < 0x800 ? pc_buffer.read(0x10 + i) : 0xFF) << i;
  EXPECT_EQ(current_menu, MENU_TRANSFER);
}

// The commands tell the two kinds of stop apart. A refused address line is not followed by "X";
// when the transfer itself breaks off, "X" has already gone out. Start 3FFF0 is a valid address
// with room for 16 bytes, so the line is accepted and the 256 bytes of data fail later.
TEST_F(TransferMenu, KeysOneAndSixStopAtTheFenksVerdictOrItsStartStopKey) {
  const struct {
    const char* key;
    Fields fields;
    bool start_stop;
    const char* message;
    Commands sent;
  } cases[] = {
      {"1", {0, 0xFF, 0x40000, 0, 0xFF, 0}, false, "FENK-RAM-Startadresse groesser als FENK-RAM-Ausbau !",
       {"I1,1,40000"}},
      {"6", {0, 0xFF, 0, 0x3FF00, 0x400FF, 0}, false, "FENK-RAM-Adresse(n) groesser als FENK-RAM-Ausbau !",
       {"O1,3FF00,400FF,00000"}},
      // Data running past the end of the FENK RAM: the FENK breaks off.
      {"1", {0, 0xFF, 0x3FFF0, 0, 0xFF, 0}, false, "Senden abgebrochen, (FENK-Interrupt oder -Fehler) !",
       {"I1,1,3FFF0", "X"}},
      {"1", {0, 0xFFF, 0, 0, 0xFF, 0}, true, "Senden abgebrochen, (FENK-Interrupt oder -Fehler) !",
       {"I1,1,00000", "X"}},
      {"6", {0, 0xFF, 0, 0, 0xFFF, 0}, true, "Empfang abgebrochen (FENK-Interrupt) !", {"O1,00000,00FFF,00000", "X"}},
  };
  for (const auto& c : cases) {
    set(c.fields);
    fenk.core().clear_commands();
    // Pressed before the menu is entered, yet the expected commands show that the address line and
    // "X" still get through and only the transfer stops.
    if (c.start_stop) fenk.core().press_start_stop();
    press(c.key);
    EXPECT_EQ(message(), c.message) << c.key << " " << c.fields;
    EXPECT_EQ(after_entry(), c.sent) << c.key << " " << c.fields;
    EXPECT_EQ(current_menu, MENU_TRANSFER);
  }
  // After a break-off the FENK takes commands again.
  fenk.core().clear_commands();
  set({0, 0xF, 0, 0, 0xF, 0});
  press("1");
  EXPECT_EQ(message(), "Senden beendet.");
}

// Over a pty the FENK reads the PC's bytes only as fast as the line carries them. The send is paced
// to that rate, so the FENK's refusal of data beyond its RAM (after the first 16 bytes) comes
// while the PC is still sending, and "Senden beendet." comes once the FENK has had every byte.
TEST_F(TransferMenu, ASendOverAPtyIsPacedSoTheFenkHasTheDataBeforeTheVerdict) {
  // Must come before the first press, so that both sends run at the limited rate.
  fenk.line().behave_as_pty(4096);
  const struct {
    Fields fields;
    const char* message;
  } cases[] = {
      {{0, 0xFF, 0x3FFF0, 0, 0xFF, 0}, "Senden abgebrochen, (FENK-Interrupt oder -Fehler) !"},
      {{0, 0xFF, 0x100, 0, 0xFF, 0}, "Senden beendet."},
  };
  // Each byte equals its buffer address, so after the second case FENK address 100 + i must hold
  // i.
  for (int32_t a = 0; a < 0x100; ++a) pc_buffer.write(a, static_cast<uint8_t>(a));
  for (const auto& c : cases) {
    set(c.fields);
    press("1");
    EXPECT_EQ(message(), c.message) << c.fields;
  }
  // Nothing may still be waiting on the line once the end of the send has been reported.
  EXPECT_EQ(fenk.line().queued_for_peer(), 0u);
  for (int i = 0; i < 0x100; ++i) ASSERT_EQ(fenk.core().ram()[0x100 + i], i) << i;
  // The PC ran no more than about one record (a segment record, 41 characters) ahead of the line.
  EXPECT_LT(fenk.line().most_queued_for_peer(), 80u);
}

// Covers an end past the buffer, a negative start, a receive whose target overruns (48000 + FFFF =
// 57FFF) and a start above its end. The check comes before the address line, so the FENK hears
// nothing beyond the route command.
TEST_F(TransferMenu, RangesFromALargerBufferStartNoTransfer) {
  const struct {
    const char* key;
    Fields fields;
    const char* message;
  } cases[] = {
      {"1", {0x40000, 0x6FFFF, 0, 0, 0xFF, 0}, "Sendebereich liegt ausserhalb des PC-Puffers !"},
      {"1", {-1, 0xFF, 0, 0, 0xFF, 0}, "Sendebereich liegt ausserhalb des PC-Puffers !"},
      {"6", {0, 0xFF, 0, 0, 0xFFFF, 0x48000}, "Empfangsbereich liegt ausserhalb des PC-Puffers !"},
      {"6", {0, 0xFF, 0, 0x200, 0x100, 0}, "Empfangsbereich liegt ausserhalb des PC-Puffers !"},
  };
  for (const auto& c : cases) {
    set(c.fields);
    fenk.core().clear_commands();
    press(c.key);
    EXPECT_EQ(message(), c.message) << c.key << " " << c.fields;
    EXPECT_EQ(after_entry(), Commands{}) << c.key << " " << c.fields;
  }
}

// The silence begins after the route was answered, so it is the address line of key 5 that times
// out.
TEST_F(TransferMenu, ATimeOutInAKeyEndsInTheMainMenu) {
  term().press("5");
  term().type("100");
  term().check([&] { fenk.core().set_silent(true); });  // while the entry is open
  term().press(keys::ENTER);
  enter_menu(MENU_TRANSFER);
  EXPECT_EQ(current_menu, MENU_MAIN);
  EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !");
  // The typed 100 is not stored, since the FENK never accepted it.
  EXPECT_EQ(p.xfer_dev_start, 0);
}

// A FENK that falls silent at the address line of key 1 or 6 is a broken link, not a refused
// address: no "X" follows, and the user is back in the main menu.
TEST_F(TransferMenu, AFenkSilentAtTheTransfersAddressLineEndsInTheMainMenu) {
  const struct {
    const char* key;
    const char* line;
  } cases[] = {{"1", "I1,1,00000"}, {"6", "O1,00000,000FF,00000"}};
  for (const auto& c : cases) {
    set({0, 0xFF, 0, 0, 0xFF, 0});
    // Lifts the silence of the previous pass; otherwise the route command on entry would already
    // time out and the key would never be reached.
    fenk.core().set_silent(false);
    fenk.core().clear_commands();
    term().check([&] { fenk.core().set_silent(true); });  // after the entry's route
    press(c.key);
    EXPECT_EQ(current_menu, MENU_MAIN) << c.key;
    EXPECT_EQ(message(), "REMOTE CONTROL unterbrochen !") << c.key;
    EXPECT_EQ(after_entry(), Commands{c.line}) << c.key;
  }
}

// What the start of a transfer says is what happened: the FENK's refusal of the line, or a link
// that broke (which the runs without the screen report as such, not as a wrong address).
TEST_F(TransferMenu, TheStartOfATransferTellsARefusedLineFromABrokenLink) {
  // No menu is entered here, so the test has to make the route itself before it calls the start
  // functions.
  ASSERT_TRUE(route_to_transfer(p));
  set({0, 0xFF, 0x40000, 0x3FF00, 0x400FF, 0});  // beyond the FENK's RAM
  EXPECT_EQ(start_send_to_fenk(p), TransferStart::LINE_REFUSED);
  // Read right after each call, because the next exchange sets line_state again.
  EXPECT_EQ(line_state, LINE_FAULT);
  EXPECT_EQ(start_receive_from_fenk(p), TransferStart::LINE_REFUSED);
  EXPECT_EQ(line_state, LINE_FAULT);

  fenk.core().set_silent(true);
  set({0, 0xFF, 0, 0, 0xFF, 0});
  EXPECT_EQ(start_send_to_fenk(p), TransferStart::LINE_BROKEN);
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(start_receive_from_fenk(p), TransferStart::LINE_BROKEN);
  EXPECT_EQ(line_state, LINE_BREAK);
}

// The checks are queued between the keys and run while their page is on the screen. The space
// turns the page and "x" leaves the help, so only "Z" reaches the menu as an unknown key, which
// gives exactly one bell.
TEST_F(TransferMenu, HelpShowsBothPagesThenTheMenuAgainAndOtherKeysBeep) {
  term().press("?");
  term().check([&] { EXPECT_EQ(screen().text(5, 3, 11), "1 = Senden:"); });
  term().press(" ");
  term().check([&] { EXPECT_EQ(screen().text(5, 3, 25), "Grenzen der Uebertragung:"); });
  term().press("x");
  term().press("Z");
  enter_menu(MENU_TRANSFER);
  EXPECT_EQ(screen().text(6, 3, 33), "  1 = Senden (PC -> FENK (Port2))");
  EXPECT_EQ(screen().text(7, 36, 5), "00000");
  EXPECT_EQ(screen().text(16, 3, 42), "  A = Puffer-Startadresse:       00000 hex");
  EXPECT_EQ(screen().bells(), 1);
  EXPECT_EQ(current_menu, MENU_TRANSFER);
}

// ESC acts without ENTER, so it goes through press() with no entry.
TEST_F(TransferMenu, EscapeReturnsToTheMainMenu) {
  press(std::string(keys::ESC));
  EXPECT_EQ(screen().text(2, 3, 10), "HAUPTMENUE");
}

}  // namespace
}  // namespace talveros
