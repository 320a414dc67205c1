#include "screen/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "file_menus/intel_hex_menu.h"
#include "formats/intel_hex_records.h"
#include "testing/fake_terminal.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using testing::FakeTerminal;
using testing::ScriptEnded;

// Every key read_key hands out until the script is used up.
std::vector<KeyCode> keys_read(Console& con) {
  std::vector<KeyCode> keys;
  try {
    for (;;) keys.push_back(con.read_key());
  } catch (const ScriptEnded&) {
  }
  return keys;
}

TEST(ConsoleKeys, KeysThatArriveTogetherAndSplitSequences) {
  const struct {
    const char* what;
    std::function<void(FakeTerminal&)> arrive;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"a paste with its Enter", [](FakeTerminal& t) { t.press("S16.BIN\r"); },
       {'S', '1', '6', '.', 'B', 'I', 'N', KEY_ENTER}},
      {"typing over a slow link", [](FakeTerminal& t) { t.press("ab"); t.press("\x1b[Bc"); },
       {'a', 'b', KEY_DOWN, 'c'}},
      {"a sequence cut between two key waits", [](FakeTerminal& t) { t.burst({"x\x1b[", "A"}); },
       {'x', KEY_UP}},
      {"a sequence cut within one wait", [](FakeTerminal& t) { t.burst({"\x1b[1", "5~"}); },
       {KEY_F5}},
      {"a UTF-8 character cut in two", [](FakeTerminal& t) { t.burst({"\xc3", "\xa4"}); }, {0x84}},
      {"ESC alone, then a key", [](FakeTerminal& t) { t.press("\x1b"); t.press("A"); },
       {KEY_ESC, 'A'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal term;
    Console con(term);
    c.arrive(term);
    EXPECT_EQ(keys_read(con), c.keys);
  }
}

TEST(ConsoleKeys, WhatIsTypedDuringALongOperationIsThrownAway) {
  FakeTerminal term;
  Console con(term);
  term.press("1");
  EXPECT_EQ(con.read_key(), '1');

  con.mark_busy();
  term.type_ahead("xyz\x1b[");
  EXPECT_TRUE(con.key_pending());  // the operation's abort check sees the keys
  EXPECT_EQ(con.take_pending_key(), 'x');
  term.press("2");
  term.press("34");
  // The rest of the type-ahead, in the decoder and still waiting, is gone; afterwards keys that
  // arrive together are kept again.
  EXPECT_EQ(keys_read(con), (std::vector<KeyCode>{'2', '3', '4'}));
}

// The result of a long operation is on the screen the moment it is written; a key pressed then
// was pressed by someone who saw it and is kept, whether the result went out on its own (a message
// is flushed at once) or with the key wait. What was typed before it is still thrown away, and
// the operation's abort checks still see that meanwhile.
TEST(ConsoleKeys, AKeyPressedOnceTheResultIsShownIsKept) {
  const struct {
    const char* what;
    bool result_flushed_before_the_key_wait;
    bool progress_shown_meanwhile;
  } cases[] = {
      {"result shown by the key wait", false, false},
      {"result shown on its own", true, false},
      {"progress shown before the result", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal term;
    Console con(term);
    con.mark_busy();
    term.type_ahead("xy");
    if (c.progress_shown_meanwhile) {
      con.put("00400");
      con.flush();
      EXPECT_EQ(con.take_pending_key(), 'x');  // the abort check still gets what was typed
    }
    term.press_when_shown("Hex-Datei geschrieben.", "\x1b");
    con.put("Hex-Datei geschrieben.");
    if (c.result_flushed_before_the_key_wait) con.flush();
    EXPECT_EQ(keys_read(con), (std::vector<KeyCode>{KEY_ESC}));
    EXPECT_EQ(term.screen().row(1), c.progress_shown_meanwhile ? "00400Hex-Datei geschrieben." : "Hex-Datei geschrieben.");
  }
}

struct Quit {};

// The notice of a window smaller than 80 x 25 offers one way out: ESC asks the main menu's
// question below it, J then ends the program, any other key goes back to the notice.
TEST(ConsoleSizeNotice, EscAsksWhetherToQuit) {
  FakeTerminal term;
  Console con(term);
  int quits = 0;
  con.set_quit_action([&] {
    ++quits;
    throw Quit{};
  });
  auto& screen = term.screen();
  con.clear_screen();
  con.move_to(3, 3);
  con.put("HAUPTMENUE");
  term.check([&] { term.set_size(24, 80); });
  term.press("x");  // no key but ESC does anything here
  term.check([&] {
    EXPECT_EQ(screen.row(1), "Das Terminalfenster ist zu klein (80 x 24): TALVEROS braucht 80 x 25 Zeichen.");
    EXPECT_EQ(screen.row(4), "ESC = Beenden");
  });
  term.press(testing::keys::ESC);
  term.check([&] { EXPECT_EQ(screen.row(6), "Wollen Sie das Programm beenden (J/N) ?"); });
  term.press("n");
  term.check([&] {
    EXPECT_EQ(screen.row(6), "");
    EXPECT_EQ(screen.row(4), "ESC = Beenden");
    EXPECT_EQ(quits, 0);
  });
  // The window grows while the question is up: the question is dropped, the picture comes back
  // and keys go to the program again.
  term.press(testing::keys::ESC);
  term.check([&] { term.set_size(25, 80); });
  term.press("5");
  EXPECT_EQ(con.read_key(), '5');
  EXPECT_EQ(screen.row(3), "  HAUPTMENUE");
  EXPECT_EQ(screen.row(6), "");

  term.check([&] { term.set_size(10, 40); });  // the notice follows the size (and wraps in a narrow window)
  term.press("x");
  term.check([&] {
    // The program wraps the notice at the window's width, as the terminal would.
    EXPECT_EQ(screen.row(1), "Das Terminalfenster ist zu klein (40 x 1");
    EXPECT_EQ(screen.row(2), "0): TALVEROS braucht 80 x 25 Zeichen.");
  });
  term.press(testing::keys::ESC);
  term.press("J");
  EXPECT_THROW(con.read_key(), Quit);
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace talveros

namespace talveros {
namespace {

class ConsoleUpdates : public testing::ScreenTest {};

// A 512 KiB Intel-Hex read with its progress address: painted 2048 times, it reaches the
// terminal as the few values the update interval lets through, rising, and the picture at the
// key wait is the finished one. The clock moves 1 ms per look, so every 40th paint is sent.
TEST_F(ConsoleUpdates, ALongReadSendsTheProgressAddressAFewTimes) {
  std::string file;
  char record[64];
  uint8_t data[16] = {};
  for (uint32_t a = 0; a < 0x80000; a += 16) {
    if (a % 0x10000 == 0) file.append(record, encode_intel_hex_segment(record, static_cast<uint16_t>(a >> 4))) += "\r\n";
    file.append(record, encode_intel_hex_record(record, 0, static_cast<uint16_t>(a), data, 16)) += "\r\n";
  }
  dir.write_file("BIG.HEX", file + INTEL_HEX_END_RECORD + "\r\n");
  start();
  set_field_text(p.input_file, "BIG.HEX");
  p.intel_offset = 0;
  term().take_output();
  term().set_clock_step(1);
  read_intel_hex(p);
  console().update_now();  // as the key wait after it does
  std::string out = term().take_output();

  EXPECT_LE(out.size(), 2048u);
  std::vector<unsigned long> shown;
  const std::string at = "\x1b[21;16H";
  for (size_t i = out.find(at); i != std::string::npos; i = out.find(at, i + 1))
    shown.push_back(std::stoul(out.substr(i + at.size(), 5), nullptr, 16));
  EXPECT_GE(shown.size(), 10u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << "each update a new value";
  EXPECT_EQ(message(), "Einlesen beendet.");
}

}  // namespace
}  // namespace talveros
