// The list readers on crafted list outputs: what lands in the tables, and that nothing lands
// outside them whatever the FENK sends.
#include "remote/chip_lists.h"

#include <gtest/gtest.h>

#include "model/app_state.h"
#include "serial/command_exchange.h"
#include "serial/serial_link.h"
#include "testing/fresh_state.h"
#include "testing/in_memory_serial.h"
#include "testing/test_keys.h"

namespace talveros {
namespace {

// Cuts or pads to the width of a stored name, so comparisons also cover the padding blanks.
std::string name16(const std::string& s) {
  std::string r = s.substr(0, 16);
  r.resize(16, ' ');
  return r;
}
// "M7" and the like, appended rather than by operator+, which GCC 12 at -O3 warns about (-Wrestrict).
std::string numbered(const char* prefix, int i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// A list line: first character, columns 1-11, the name in 12-27, and a tail.
std::string line(char first, const std::string& info, const std::string& name, const std::string& tail = " 32K") {
  // The fixed 11 columns put the name where the reader expects it: after skip(11) on group and
  // manufacturer lines, or after next() and skip(10) on type and user lines.
  std::string i = info.substr(0, 11);
  i.resize(11, ' ');
  return std::string(1, first) + i + name16(name) + tail + "\n";
}

class ChipListReader : public ::testing::Test {
 protected:
  ChipListReader() : use(line_) {
    set_defaults(p);
    testing::start_from_fresh_state();
    std::memset(&chip_lists, '#', sizeof chip_lists);
  }
  void read_chip(const std::string& text) {
    line_.send_to_pc(text);
    read_chip_list(p);
  }
  void read_user(const std::string& text) {
    line_.send_to_pc(text);
    read_user_list(p);
  }
  std::string manufacturers() { return until_mark(chip_lists.manufacturer_table, MANUFACTURER_TABLE_SIZE); }
  std::string types() { return until_mark(chip_lists.type_table, TYPE_TABLE_SIZE); }
  std::string users() { return until_mark(chip_lists.user_list, sizeof chip_lists.user_list); }
  static std::string until_mark(const char* t, size_t n) {
    const void* end = std::memchr(t, '*', n);
    EXPECT_NE(end, nullptr) << "no end mark";
    return end ? std::string(t, static_cast<const char*>(end) + 1) : std::string(t, n);
  }

  ParamBlock p{};
  InMemorySerialDevice line_;
  // Declared after line_, so it is constructed once the device exists and destroyed before it.
  InstalledSerialOpener use;
};

// A FENK that talks on without ever sending the end mark: ESC gives the list up as a time-out
// would (LINE_BREAK), while the text still streams in, instead of after all of it.
TEST_F(ChipListReader, EscapeGivesUpAListThatNeverEnds) {
  testing::TestKeys keys;
  serial_link().use_keys(&keys);
  std::string endless;
  while (endless.size() < 1000000) endless += line('S', " 00 00", "NM27C256");
  // ESC is offered until it has been taken once, and only after more than 20000 characters have
  // been read, which places the abort in the middle of the stream.
  keys.on_look = [&](int) {
    if (keys.taken == 0 && line_.queued_for_pc() < endless.size() - 20000) keys.pending = {KEY_ESC};
  };
  // Neither reader stores these lines: the chip list has no group yet, and the user list does not
  // take 'S' lines. Both keep reading because no end mark comes.
  for (auto read : {read_chip_list, read_user_list}) {
    keys.taken = 0;
    line_state = LINE_OK;
    line_.send_to_pc(endless);
    auto t0 = line_.now();
    read(p);
    EXPECT_EQ(line_state, LINE_BREAK);
    EXPECT_EQ(keys.taken, 1);
    EXPECT_GT(line_.queued_for_pc(), endless.size() / 2);  // given up long before the end
    EXPECT_LT(line_.now() - t0, REPLY_WAIT_LIMIT);         // and not by the time limit
    // The unread rest would otherwise be the start of the next reader's input.
    line_.drop_queued_for_pc();
  }
  // keys is local to this test, so the link must drop the pointer before it goes out of scope.
  serial_link().use_keys(nullptr);
}

TEST_F(ChipListReader, StoresGroupsManufacturersAndTypesInListOrder) {
  std::string text = "FENK Schaltkreisliste\n" + line('C', "0 EPROM", "Fairchild") + "SE Nr. Typ\n" +
                     line('S', " 00 00", "NM27C256") + "\n\n\n" + line('S', " 00 01", "NM27C512") +
                     line(' ', "  01", "NEC") + line('S', " 01 00", "dPD27C256") + "-- noise --\n" +
                     line('C', "1 EEPROM", "ATMEL") + line('S', " 00 00", "AT28C64") +
                     line('C', "2 CPU", "INTEL") + line('S', " 00 00", "P8751") + "* Ende\n";
  read_chip(text);
  EXPECT_EQ(line_state, LINE_END);
  // Manufacturer names are read without the 'd' mapping, so Fairchild keeps its last letter.
  EXPECT_EQ(manufacturers(), std::string(":") + name16("Fairchild") + name16("NEC") + ":" + name16("ATMEL") + ":" +
                                 name16("INTEL") + "*");
  // The ',' comes from NEC's manufacturer line. The "SE" heading, the empty lines and the noise
  // line leave nothing in the table.
  EXPECT_EQ(types(), std::string(":") + name16("NM27C256") + name16("NM27C512") + "," + name16("\xE6PD27C256") + ":" +
                         name16("AT28C64") + ":" + name16("P8751") + "*");
  // The first group takes 1 + 2 * 16 = 33 characters here and 1 + 32 + 1 + 16 = 50 in the type
  // table, so the next ':' stands at those indexes.
  EXPECT_EQ(chip_lists.group_start[0].manufacturer, 33);
  EXPECT_EQ(chip_lists.group_start[0].type, 50);
  EXPECT_EQ(chip_lists.group_start[1].manufacturer, 50);
  EXPECT_EQ(chip_lists.group_start[1].type, 67);
  EXPECT_EQ(chip_lists.manufacturer_table[33], ':');
  EXPECT_EQ(chip_lists.type_table[67], ':');
  EXPECT_FALSE(line_.dtr_rts());
}

TEST_F(ChipListReader, ALineThatEndsEarlyDoesNotSwallowTheNextOne) {
  // After its 'S' the short line has ten characters and the LF, which next() and skip(10) use up
  // exactly. The name becomes 16 blanks, and the following line is read from its start.
  read_chip(std::string("head\n") + line('C', "0", "AMD") + "S 00 00  AB\n" + line('S', " 00 01", "AM2764") + "*\n");
  EXPECT_EQ(types(), std::string(":") + name16("") + name16("AM2764") + "*");
}

TEST_F(ChipListReader, OverlongListsFillTheirTablesAndStillEndWithTheMark) {
  std::string text = std::string("head\n") + line('C', "0", "M0");
  // Each of these 99 lines also puts a ',' into the type table, ahead of the types.
  for (int i = 1; i < 100; ++i) text += line(' ', "", numbered("M", i));
  for (int i = 0; i < 1500; ++i) text += line('S', " 00", numbered("T", i));
  read_chip(text + "*\n");
  EXPECT_EQ(line_state, LINE_END);
  std::string m = manufacturers();
  EXPECT_LT(m.size(), static_cast<size_t>(MANUFACTURER_TABLE_SIZE) + 1);
  EXPECT_EQ((m.size() - 2) % 16, 0u);  // whole names only
  // 62 names, M0 to M61, end at 1 + 62 * 16 = 993. Another would need 1009, but only 999
  // characters are free before the slot of the end mark.
  EXPECT_EQ(m.substr(m.size() - 17), name16("M61") + "*");
  std::string t = types();
  EXPECT_LE(t.size(), static_cast<size_t>(TYPE_TABLE_SIZE));
  // 100 marks and 1243 of the 1500 names fit: 100 + 1243 * 16 = 19988, then the '*'.
  EXPECT_GE(t.size(), 16000u);
  EXPECT_EQ(t.back(), '*');
}

TEST_F(ChipListReader, FewerOrMoreThanThreeGroupsKeepTheStartsInsideTheTables) {
  read_chip(std::string("head\n") + line('C', "0", "A") + line('S', " 0", "A1") + "*\n");
  EXPECT_EQ(line_state, LINE_END);
  // The one group fills 1 + 16 = 17 characters, so the '*' and both missing groups stand at 17.
  EXPECT_EQ(chip_lists.group_start[0].manufacturer, 17);  // both at the end mark: empty groups
  EXPECT_EQ(chip_lists.group_start[1].type, 17);
  EXPECT_EQ(chip_lists.type_table[17], '*');

  std::string text = "head\n";
  for (char g = '0'; g <= '4'; ++g) text += line('C', std::string(1, g), std::string("G") + g) + line('S', " 0", std::string("T") + g);
  // The second read runs over tables still filled by the first and has to reset them itself. G3
  // and G4 exceed the three groups, so neither their names nor their types are stored.
  read_chip(text + "*\n");
  EXPECT_EQ(manufacturers(), std::string(":") + name16("G0") + ":" + name16("G1") + ":" + name16("G2") + "*");
  EXPECT_EQ(types(), std::string(":") + name16("T0") + ":" + name16("T1") + ":" + name16("T2") + "*");
  // Two groups of 1 + 16 characters come before it.
  EXPECT_EQ(chip_lists.group_start[1].type, 34);
}

TEST_F(ChipListReader, ATimeOutEndsTheReadWithTheTablesClosed) {
  // The last line breaks off without an LF. Only its '2' reaches the name before the time-out, and
  // the partial name is dropped because line_state is no longer LINE_OK.
  read_chip(std::string("head\n") + line('C', "0", "AMD") + line('S', " 0", "AM27C256") + "S 00 01   AM2");
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(types(), std::string(":") + name16("AM27C256") + "*");
}

TEST_F(ChipListReader, UserListKeepsAtMost36EntriesAndSkipsUsLines) {
  std::string text = "FENK Anwenderliste\nUS Nr. Typ\n";
  for (int i = 0; i < 40; ++i) text += line('U', std::to_string(i), "dPD" + std::to_string(i), "");
  read_user(text + "*\n");
  EXPECT_EQ(line_state, LINE_END);
  std::string u = users();
  ASSERT_EQ(u.size(), 36u * 16 + 1);
  EXPECT_EQ(u.substr(0, 16), name16("\xE6PD0"));
  EXPECT_EQ(u.substr(35 * 16), name16("\xE6PD35") + "*");

  read_user("head\nUS\n\n* Ende\n");
  EXPECT_EQ(users(), "*");
}

// A FENK for the exchange after a list: answers every CR with "S0*", and sends what is left of the
// list's last line (trailing) once the line's clock has reached trailing_at.
class TrailingFenk : public SerialPeer {
 public:
  explicit TrailingFenk(InMemorySerialDevice& line) : line_(line) { line_.attach(this); }
  ~TrailingFenk() override { line_.attach(nullptr); }
  void on_byte(uint8_t byte) override {
    if (byte == '\r') line_.send_to_pc("S0*");
  }
  void on_time(SerialClock::time_point now) override {
    if (!trailing.empty() && now >= trailing_at) {
      line_.send_to_pc(trailing);
      trailing.clear();
    }
  }
  std::optional<SerialClock::time_point> next_due() const override {
    if (trailing.empty()) return std::nullopt;
    return trailing_at;
  }
  std::string trailing;
  SerialClock::time_point trailing_at{};

 private:
  InMemorySerialDevice& line_;
};

// Whatever line end follows the end mark (none, LF, CR LF, more text), in the same read as the mark,
// at the line's pace right behind it, or a few character times later: the list ends at the mark
// and the next exchange reads its own reply.
TEST_F(ChipListReader, EveryEndOfTheMarksLineIsTakenBeforeTheNextExchange) {
  TrailingFenk fenk(line_);
  enum Arrival { SAME_READ, PACED, THREE_CHARACTERS_LATER };
  const std::chrono::microseconds char_time{469};  // at 19200 bit/s
  for (Arrival arrival : {SAME_READ, PACED, THREE_CHARACTERS_LATER}) {
    if (arrival == PACED) line_.behave_as_pty(4096);  // from here on every byte has its time
    for (const char* end : {"", "\n", "\r\n", "\r", " Ende\r\n"}) {
      SCOPED_TRACE(::testing::PrintToString(end) + " arrival " + std::to_string(arrival));
      for (auto read : {read_user_list, read_chip_list}) {
        std::string list = std::string("FENK Anwenderliste\n") + line('U', "00", "AM27C256", "") + "*";
        if (arrival == THREE_CHARACTERS_LATER) {
          fenk.trailing = end;
          fenk.trailing_at = line_.now() + static_cast<int>(list.size() + 3) * char_time;
        } else {
          list += end;
        }
        line_state = LINE_OK;
        line_.send_to_pc(list);
        read(p);
        EXPECT_EQ(line_state, LINE_END);
        set_field_text(p.command_line, "S");
        exchange_short(p);
        EXPECT_EQ(line_state, LINE_OK);
        EXPECT_EQ(std::string(p.response, 3), "S0*");
        EXPECT_EQ(line_.queued_for_pc(), 0u);
        EXPECT_TRUE(fenk.trailing.empty());
      }
      EXPECT_EQ(users(), name16("AM27C256") + "*");
    }
  }
}

// Found by the list readers' fuzz target: a control character in a name, or a name that begins
// with ':' ',' or '*', was stored as it came; the menus walk the tables entry by entry, so such a
// name shifted every entry after it (and the names are to hold printable characters only).
TEST_F(ChipListReader, NamesHoldOnlyPrintableCharactersAndNeverBeginWithAMark) {
  read_chip(std::string("head\n") + line('C', "0", "AM\x10" "D") + line(' ', "", ",NEC") + line('S', " 00", "AB\r") +
            line('S', " 01", ":X") + line('S', " 02", "*Y") + "*\n");
  EXPECT_EQ(line_state, LINE_END);
  EXPECT_EQ(manufacturers(), std::string(":") + name16("AM D") + name16(" NEC") + "*");
  EXPECT_EQ(types(), std::string(":,") + name16("AB") + name16(" X") + name16(" Y") + "*");

  read_user(std::string("head\n") + line('U', "0", "\x7F" "27C64\x1b[2J", "") + line('U', "1", "*") + "*\n");
  EXPECT_EQ(users(), name16(" 27C64 [2J") + name16(" ") + "*");
}

}  // namespace
}  // namespace talveros
