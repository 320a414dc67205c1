#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using Screen = testing::ScreenTest;

// The message line shows texts that come from outside too (the name a COM1 link points to, a
// device's reply): their control characters must not act on the terminal.
TEST_F(Screen, MessageShowsControlCharactersAsDataOnly) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Permission denied: /dev/\x1b[2Jtty", "Permission denied: /dev/?[2Jtty"},
      {"A\tB\x0e" "C\rD\nE\bF\x7fG", "A?B?C?D?E?F?G"},
  };
  start();
  for (auto& c : cases) {
    SCOPED_TRACE(c.shown);
    term().take_output();
    show_message(c.text);
    std::string out = term().take_output();
    for (char ch : out) {
      auto b = static_cast<unsigned char>(ch);
      if (b < 0x20 && b != 0x1b) ADD_FAILURE() << "control byte " << int(b) << " sent";
    }
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(message(), c.shown);
    EXPECT_EQ(screen().text(21, 79, 1), "║");
    EXPECT_EQ(screen().text(1, 1, 1), "╔");  // the screen was not cleared
  }
}

}  // namespace
}  // namespace talveros
