#include "screen/input_fields.h"

#include <gtest/gtest.h>

#include "platform/file_services.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

TEST(ParseHex, Table) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"7fF", 0x7FF}, {"12X4", 0x12}, {"", 0}, {"G1", 0}, {"0", 0},
      {"7FFFF", 0x7FFFF}, {"123456789", 0x23456789}, {"FFFFFFFF", -1},
  };
  for (auto& c : cases) EXPECT_EQ(parse_hex(c.text), c.value) << c.text;
}

using InputFieldTest = testing::ScreenTest;

TEST_F(InputFieldTest, TextFieldStopsAtMaxlenWithOneBeep) {
  term().type("abcdef\r");
  EXPECT_EQ(edit_text_field(10, 5, p, 5), "ABCDE");
  EXPECT_EQ(screen().bells(), 1);
  EXPECT_EQ(screen().text(5, 10, 5), "ABCDE");
  EXPECT_FALSE(screen().reverse(5, 10));  // plain text after the entry
}

TEST_F(InputFieldTest, TextFieldEditing) {
  const struct {
    std::vector<std::string> keys;
    std::string result;
  } cases[] = {
      {{"A", ":", "\x1b"}, "A:"},                 // ESC accepts
      {{"\r"}, ""},                                // empty is fine
      {{"a", "b", "\x7f", "c", "\r"}, "AC"},       // Backspace
      {{"a", "\x1b[D", "\r"}, ""},                 // Left arrow deletes
      {{"\x7f", "x", "\r"}, "X"},                  // Backspace on empty field
      {{"a", "\x1bOP", "\xc3\xa4", "\r"}, "A"},    // F1 and codes above 127 ignored
      {{"s16.bin\r"}, "S16.BIN"},                  // pasted, Enter and all
  };
  for (auto& c : cases) {
    for (auto& k : c.keys) term().press(k);
    EXPECT_EQ(edit_text_field(3, 5, p, 8), c.result);
  }
}

// File names are case-sensitive on POSIX: the name field keeps the case typed, the text field
// (printer name, numbers) still turns letters into upper case.
TEST_F(InputFieldTest, NameFieldKeepsTheCaseTyped) {
  ASSERT_TRUE(file_names_are_case_sensitive());
  term().type("Out.hex\r");
  EXPECT_EQ(edit_name_field(3, 5, p, 30), "Out.hex");
  EXPECT_EQ(screen().text(5, 3, 8), "Out.hex ");
  term().type("abc\x7f" "C\r");
  EXPECT_EQ(edit_name_field(3, 5, p, 3), "abC");
  term().type("abcd\r");
  EXPECT_EQ(edit_name_field(3, 5, p, 3), "abc");
  EXPECT_EQ(screen().bells(), 1);
  term().type("lpt2\r");
  EXPECT_EQ(edit_text_field(3, 5, p, 4), "LPT2");
}

TEST_F(InputFieldTest, TextFieldShowsReverseBarWhileTyping) {
  term().type("ab");
  EXPECT_THROW(edit_text_field(10, 5, p, 4), testing::ScriptEnded);
  EXPECT_EQ(screen().text(5, 10, 4), "AB  ");
  for (int col = 10; col < 14; ++col) EXPECT_TRUE(screen().reverse(5, col)) << col;
}

TEST_F(InputFieldTest, HexFieldCannotBeLeftWithBadContent) {
  term().type("\x1b" "1G\r");  // ESC on empty, Enter with G: both ignored, no beep
  term().press("\x7f");
  term().type("f\r");
  EXPECT_EQ(edit_hex_field(3, 5, p, 5), "1F");
  EXPECT_EQ(screen().bells(), 0);
}

// Control keys (Tab, Ctrl-N, ...) are taken like any other character, but they are shown as their
// picture: sent as they are, they would move the cursor or switch the terminal's character set.
TEST_F(InputFieldTest, ControlCharactersAreEchoedAsGlyphs) {
  term().type("a\tb");
  term().press("\x0e");
  term().press("\r");
  EXPECT_EQ(edit_text_field(10, 5, p, 6), "A\tB\x0e");
  for (char ch : term().output()) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 && b != 0x1b && b != '\b') ADD_FAILURE() << "control byte " << int(b) << " sent";
  }
  EXPECT_EQ(screen().text(5, 10, 6), "A○B♫  ");
  EXPECT_EQ(screen().cursor_col(), 14);
}

TEST_F(InputFieldTest, NoBeepWhenSwitchedOff) {
  p.beep_on = 0;
  term().type("abc\r");
  EXPECT_EQ(edit_text_field(3, 5, p, 2), "AB");
  EXPECT_EQ(screen().bells(), 0);
}

}  // namespace
}  // namespace talveros
