#include "platform/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"

namespace talveros {
namespace {

// The reading half of the Windows terminal without the console: key events go into the buffer,
// and a read the buffer cannot serve is one that would wait for the console.
class KeyEventTerminal final : public Terminal {
 public:
  ConsoleKeyBuffer keys;
  bool waited = false;

  void write(std::string_view) override {}
  bool read_input(TerminalInput& input, int) override {
    input.keys.clear();
    if (keys.hand_over(input.keys)) return true;
    waited = true;
    return false;
  }
  bool input_pending() override { return !keys.empty(); }
  void discard_input() override { keys.clear(); }
};

ConsoleKeyEvent press(uint16_t virtual_key, char16_t ch = 0) { return {true, virtual_key, ch, 1}; }

// What the console makes of the events: the keys as the menus get them, taken without waiting
// for more (a wait would mean a key stuck half-decoded).
std::vector<KeyCode> keys_of(const std::vector<ConsoleKeyEvent>& events) {
  KeyEventTerminal terminal;
  Console console(terminal);
  for (const auto& e : events) terminal.keys.add(e);
  std::vector<KeyCode> keys;
  while (KeyCode k = console.take_pending_key()) keys.push_back(k);
  EXPECT_FALSE(terminal.waited) << "a key needed a wait for the console";
  return keys;
}

TEST(ConsoleKeys, EventsBecomeDosKeyCodes) {
  struct Case {
    const char* what;
    ConsoleKeyEvent event;
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {"F1", press(0x70), {KEY_F1}},
      {"F4", press(0x73), {KEY_F4}},
      {"F5", press(0x74), {KEY_F5}},
      {"F10", press(0x79), {KEY_F10}},
      {"F11 has no DOS code", press(0x7A), {}},
      {"up", press(0x26), {KEY_UP}},
      {"down", press(0x28), {KEY_DOWN}},
      {"left", press(0x25), {KEY_LEFT}},
      {"right", press(0x27), {KEY_RIGHT}},
      {"Home", press(0x24), {KEY_HOME}},
      {"End", press(0x23), {KEY_END}},
      {"PgUp", press(0x21), {KEY_PGUP}},
      {"PgDn", press(0x22), {KEY_PGDN}},
      {"Insert", press(0x2D), {KEY_INSERT}},
      {"Delete", press(0x2E), {KEY_DELETE}},
      {"Enter", press(0x0D, u'\r'), {KEY_ENTER}},
      {"Ctrl+Enter", press(0x0D, u'\n'), {KEY_ENTER}},
      {"Backspace", press(0x08, u'\b'), {KEY_BACKSPACE}},
      {"Ctrl+Backspace", press(0x08, 0x7F), {KEY_BACKSPACE}},
      {"ESC", press(0x1B, 0x1B), {KEY_ESC}},
      {"Tab", press(0x09, u'\t'), {'\t'}},
      {"letter", press('A', u'a'), {'a'}},
      {"shifted letter", press('A', u'A'), {'A'}},
      {"digit on the number pad", press(0x67, u'7'), {'7'}},
      {"AltGr+Q on a German keyboard", press('Q', u'@'), {'@'}},
      {"umlaut", press(0xDE, u'\u00e4'), {0x84}},
      {"capital umlaut", press(0xC0, u'\u00d6'), {0x99}},
      {"sharp s", press(0xDB, u'\u00df'), {0xE1}},
      {"micro sign", press('M', u'\u00b5'), {0xE6}},
      {"euro sign: not in CP437", press('E', u'\u20ac'), {}},
      {"half of a character outside the BMP", press(0, 0xD83D), {}},
      {"Shift alone", press(0x10), {}},
      {"release of a key", {false, 'A', u'a', 1}, {}},
      {"held key: every repeat", {true, 0x28, 0, 3}, {KEY_DOWN, KEY_DOWN, KEY_DOWN}},
      {"repeat count 0 counts once", {true, 'X', u'x', 0}, {'x'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keys_of({c.event}), c.keys);
  }
}

TEST(ConsoleKeys, HeldKeyRepeatsAreBounded) {
  EXPECT_EQ(keys_of({{true, 'X', u'x', 1000}}), std::vector<KeyCode>(32, 'x'));
}

TEST(ConsoleKeys, EscIsTakenAtOnceAndNeverJoinsTheNextKey) {
  // ESC followed by keys that would continue an escape sequence of a terminal.
  EXPECT_EQ(keys_of({press(0x1B, 0x1B), press(0xDB, u'['), press('A', u'A')}),
            (std::vector<KeyCode>{KEY_ESC, '[', 'A'}));
  EXPECT_EQ(keys_of({press(0x1B, 0x1B), press('O', u'O'), press('P', u'P')}),
            (std::vector<KeyCode>{KEY_ESC, 'O', 'P'}));
  EXPECT_EQ(keys_of({press(0x1B, 0x1B), press(0x1B, 0x1B), press(0x70)}),
            (std::vector<KeyCode>{KEY_ESC, KEY_ESC, KEY_F1}));
  EXPECT_EQ(keys_of({press('A', u'a'), press(0x1B, 0x1B)}), (std::vector<KeyCode>{'a', KEY_ESC}));
}

TEST(ConsoleKeys, ReadKeyGetsEscWithoutTheSequenceWait) {
  KeyEventTerminal terminal;
  // read_key throws away type-ahead first, so the key arrives while it waits.
  struct Arriving final : Terminal {
    KeyEventTerminal& inner;
    bool sent = false;
    explicit Arriving(KeyEventTerminal& t) : inner(t) {}
    void write(std::string_view) override {}
    bool read_input(TerminalInput& input, int timeout_ms) override {
      if (!sent) {
        sent = true;
        inner.keys.add(press(0x1B, 0x1B));
      }
      return inner.read_input(input, timeout_ms);
    }
    bool input_pending() override { return inner.input_pending(); }
    void discard_input() override { inner.discard_input(); }
  } arriving(terminal);
  Console reading(arriving);
  EXPECT_EQ(reading.read_key(), KEY_ESC);
  EXPECT_FALSE(terminal.waited);
}

// The Windows console: a key event that comes in while the result of a long operation is drawn
// (under Wine the drawing takes long enough for a quick ESC to land there every time) is kept; the
// key typed before it is thrown away. A wait for a key that never comes ends the test.
TEST(ConsoleKeys, AKeyEventWhileTheResultIsDrawnIsKept) {
  struct NoKeyCame {};
  struct PressedOnSight final : Terminal {
    ConsoleKeyBuffer keys;
    std::vector<ConsoleKeyEvent> on_write;
    void write(std::string_view) override {
      for (const auto& e : on_write) keys.add(e);
      on_write.clear();
    }
    bool read_input(TerminalInput& input, int timeout_ms) override {
      input.keys.clear();
      if (keys.hand_over(input.keys)) return true;
      if (timeout_ms < 0) throw NoKeyCame{};
      return false;
    }
    bool input_pending() override { return !keys.empty(); }
    void discard_input() override { keys.clear(); }
  };
  for (bool result_drawn_before_the_key_wait : {false, true}) {
    SCOPED_TRACE(result_drawn_before_the_key_wait ? "drawn on its own" : "drawn by the key wait");
    PressedOnSight terminal;
    Console console(terminal);
    console.mark_busy();
    terminal.keys.add(press('X', u'x'));  // typed blind during the operation
    terminal.on_write = {press(0x1B, 0x1B)};
    console.put("Hex-Datei geschrieben.");
    if (result_drawn_before_the_key_wait) console.flush();
    KeyCode key = 0;
    EXPECT_NO_THROW(key = console.read_key());
    EXPECT_EQ(key, KEY_ESC);
  }
}

// The console's keys are handed over as they are, in the order they were pressed, and type-ahead
// thrown away stays away.
TEST(ConsoleKeys, KeysAreHandedOverInOrderAndDiscardedOnesStayAway) {
  ConsoleKeyBuffer keys;
  std::vector<KeyCode> got;
  EXPECT_FALSE(keys.hand_over(got));
  keys.add(press(0x1B, 0x1B));
  keys.add(press(0x74));
  keys.clear();
  EXPECT_FALSE(keys.hand_over(got));
  keys.add(press(0x70));
  keys.add(press(0x1B, 0x1B));
  keys.add({true, 0xDE, u'\u00e4', 2});
  EXPECT_TRUE(keys.hand_over(got));
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(got, (std::vector<KeyCode>{KEY_F1, KEY_ESC, 0x84, 0x84}));
}

}  // namespace
}  // namespace talveros
