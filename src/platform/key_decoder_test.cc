#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace talveros {
namespace {

struct Case {
  const char* bytes;
  std::vector<KeyCode> keys;
};

// The keys of the pieces fed one after the other, the short wait for more then run out.
std::vector<KeyCode> decode_pieces(std::initializer_list<std::string_view> pieces, bool utf8 = true) {
  KeyDecoder d(utf8);
  for (std::string_view piece : pieces) d.feed(piece);
  d.timeout();
  std::vector<KeyCode> keys;
  while (d.has_key()) keys.push_back(d.take_key());
  return keys;
}

std::vector<KeyCode> decode(std::string_view bytes, bool utf8 = true) { return decode_pieces({bytes}, utf8); }

const Case kSequences[] = {
    {"a", {'a'}},
    {"\r", {KEY_ENTER}},
    {"\n", {KEY_ENTER}},
    {"\x7f", {KEY_BACKSPACE}},
    {"\x08", {KEY_BACKSPACE}},
    {"\x1b", {KEY_ESC}},
    {"\x1bOP", {KEY_F1}},
    {"\x1bOS", {KEY_F4}},
    {"\x1b[11~", {KEY_F1}},
    {"\x1b[15~", {KEY_F5}},
    {"\x1b[17~", {KEY_F6}},
    {"\x1b[21~", {KEY_F10}},
    {"\x1b[[A", {KEY_F1}},  // Linux console
    {"\x1b[[E", {KEY_F5}},
    {"\x1b[A", {KEY_UP}},
    {"\x1b[B", {KEY_DOWN}},
    {"\x1b[C", {KEY_RIGHT}},
    {"\x1b[D", {KEY_LEFT}},
    {"\x1bOA", {KEY_UP}},  // application cursor mode
    {"\x1b[H", {KEY_HOME}},
    {"\x1b[F", {KEY_END}},
    {"\x1bOH", {KEY_HOME}},
    {"\x1b[1~", {KEY_HOME}},  // tmux, screen, Linux console
    {"\x1b[4~", {KEY_END}},
    {"\x1b[7~", {KEY_HOME}},  // rxvt
    {"\x1b[8~", {KEY_END}},
    {"\x1b[5~", {KEY_PGUP}},
    {"\x1b[6~", {KEY_PGDN}},
    {"\x1b[1;5A", {KEY_UP}},  // with a modifier
    {"\x1b[15;2~", {KEY_F5}},
    {"\x1b[99~", {}},        // unknown: dropped
    {"\x1bx", {KEY_ESC, 'x'}},
    {"\x1b\x1b", {KEY_ESC, KEY_ESC}},
    {"\x1b[", {KEY_ESC}},  // cut off: ESC
    {"\xc3\xa4", {0x84}},  // ä
    {"\xc3\x9f", {0xE1}},  // ß
    {"\xe2\x82\xac", {}},  // € is not in code page 437
    {"\xa4", {}},          // stray byte
    {"ab\x1b[Ac", {'a', 'b', KEY_UP, 'c'}},
};

TEST(KeyDecoder, SequencesOfCommonTerminals) {
  for (const Case& c : kSequences) {
    EXPECT_EQ(decode(c.bytes), c.keys) << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
}

// Input comes in whatever pieces the terminal's reads deliver: a cut anywhere changes nothing.
TEST(KeyDecoder, ASequenceCutAnywhereGivesTheSameKeys) {
  for (const Case& c : kSequences) {
    std::string_view bytes = c.bytes;
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      EXPECT_EQ(decode_pieces({bytes.substr(0, cut), bytes.substr(cut)}), c.keys)
          << testing::PrintToString(std::string(bytes)) << " cut after " << cut;
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheRestOfASequence) {
  KeyDecoder d;
  d.feed("\x1b");
  EXPECT_FALSE(d.has_key());
  EXPECT_TRUE(d.incomplete());
  d.feed("[B");
  ASSERT_TRUE(d.has_key());
  EXPECT_EQ(d.take_key(), KEY_DOWN);
  EXPECT_FALSE(d.incomplete());
}

TEST(KeyDecoder, Latin1TerminalWithoutUtf8) { EXPECT_EQ(decode("\xe4", false), std::vector<KeyCode>{0x84}); }

}  // namespace
}  // namespace talveros
