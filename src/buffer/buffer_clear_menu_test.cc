#include <gtest/gtest.h>

#include <cstring>

#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using BufferClear = testing::ScreenTest;
namespace keys = testing::keys;

TEST_F(BufferClear, ShowsItsMenuAndTheBufferStatus) {
  start();
  enter_menu(MENU_CLEAR);
  EXPECT_EQ(screen().text(2, 3, 15), "Puffer loeschen");
  EXPECT_EQ(screen().text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(screen().text(5, 3, 25), "  1 = Vorbesetzen mit 00H");
  EXPECT_EQ(screen().text(6, 3, 25), "  2 = Vorbesetzen mit FFH");
  EXPECT_EQ(screen().text(23, 3, 21), "Puffer: 00000 - 007FF");
  EXPECT_EQ(screen().text(19, 3, 8), "Auswahl:");
}

// The bytes of the range get the preset, the neighbours on both sides keep their value, also when
// a foreign record left the end beyond the buffer.
TEST_F(BufferClear, PresetsExactlyTheWorkingRange) {
  // The ranges are the one that start sets, a single byte, one that ends on the buffer's last byte
  // and one that ends beyond it.
  const struct {
    int32_t start, end;
    const char* key;
    uint8_t value;
  } cases[] = {
      {0x00000, 0x007FF, "1", 0x00},
      {0x01234, 0x01234, "2", 0xFF},
      {0x0FF00, 0x0FFFF, "1", 0x00},
      {0x0FF00, 0x7FFFF, "2", 0xFF},  // end past the 64 KiB buffer
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.start);
    start(0x10000);
    // 55H differs from both presets, so a byte that was not written can be told from one that was.
    std::memset(pc_buffer.data(), 0x55, static_cast<size_t>(pc_buffer.size()));
    p.buf_start = c.start;
    p.buf_end = c.end;
    term().type(c.key);
    enter_menu(MENU_CLEAR);
    // The last byte that can change: an end of 7FFFFH becomes FFFFH in the 10000H buffer.
    int32_t last = c.end < pc_buffer.size() ? c.end : pc_buffer.size() - 1;
    for (int32_t a = c.start; a <= last; ++a) ASSERT_EQ(pc_buffer.read(a), c.value) << a;
    if (c.start > 0) {
      EXPECT_EQ(pc_buffer.read(c.start - 1), 0x55);
    }
    // There is no byte to compare when the range reaches the end of the buffer.
    if (last + 1 < pc_buffer.size()) {
      EXPECT_EQ(pc_buffer.read(last + 1), 0x55);
    }
    EXPECT_EQ(message(), "Puffer initialisiert.");
    EXPECT_EQ(screen().bells(), 0);
  }
}

// The preset changes bytes and not the range, so 100H to 1FFH still shows a length of 100H. The
// cursor has to be back on row 19, the row of the prompt.
TEST_F(BufferClear, StatusIsUnchangedAfterThePreset) {
  start();
  p.buf_start = 0x100;
  p.buf_end = 0x1FF;
  term().type("2");
  enter_menu(MENU_CLEAR);
  EXPECT_EQ(screen().text(23, 3, 21), "Puffer: 00100 - 001FF");
  EXPECT_EQ(screen().text(24, 3, 21), "Laenge:         00100");
  EXPECT_EQ(screen().cursor_row(), 19);
}

TEST_F(BufferClear, OtherKeysBeepEscLeads) {
  start();
  // An older message has to be on the line, or the check for an empty line would prove nothing.
  show_message("alt");
  term().type("3");
  term().press(keys::F1);
  term().check([&] {
    EXPECT_EQ(screen().bells(), 2);
    EXPECT_EQ(message(), "");
    // Byte 0 still holds FFH, so neither refused key has run the preset with 00H.
    EXPECT_EQ(pc_buffer.read(0), 0xFF);
  });
  term().press(keys::ESC);
  enter_menu(MENU_CLEAR);
  EXPECT_EQ(current_menu, MENU_MAIN);
}

TEST_F(BufferClear, HelpRepaintsTheMenu) {
  start();
  term().type("?");
  // Queued between the two keys, because the help page is gone again by the time enter_menu
  // returns.
  term().check([&] {
    EXPECT_EQ(message(), "Beenden der Hilfsinformation mit beliebiger Taste !");
    EXPECT_EQ(screen().text(4, 3, 16).find("ESC = "), std::string::npos);  // the page is shown
  });
  term().type(" ");  // ends the help page
  enter_menu(MENU_CLEAR);
  EXPECT_EQ(screen().text(5, 3, 25), "  1 = Vorbesetzen mit 00H");
  // The status row has to come back along with the menu text.
  EXPECT_EQ(screen().text(23, 3, 21), "Puffer: 00000 - 007FF");
}

}  // namespace
}  // namespace talveros
