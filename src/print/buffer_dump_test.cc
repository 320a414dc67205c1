#include "print/buffer_dump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "testing/screen_fixture.h"
#include "testing/test_printer.h"

namespace talveros {
namespace {

using BufferDump = testing::ScreenTest;
using testing::dump_outline;

TEST(DumpLine, HexAndAsciiColumns) {
  uint8_t letters[16];
  for (int i = 0; i < 16; ++i) letters[i] = static_cast<uint8_t>(0x41 + i);
  EXPECT_EQ(dump_line(0x00100, letters),
            "00100:  41 42 43 44 45 46 47 48-49 4A 4B 4C 4D 4E 4F 50  :ABCDEFGHIJKLMNOP:");

  // Only 20H-7EH print as themselves; control codes, 7FH and everything above as blanks.
  const uint8_t mixed[16] = {0x00, 0x09, 0x0A, 0x0D, 0x1F, 0x20, 0x21, 0x7E,
                             0x7F, 0x80, 0xA0, 0xE6, 0xFF, 0x30, 0x7A, 0x0C};
  std::string line = dump_line(0x7FFF0, mixed);
  EXPECT_EQ(line, "7FFF0:  00 09 0A 0D 1F 20 21 7E-7F 80 A0 E6 FF 30 7A 0C  :      !~     0z :");
  EXPECT_EQ(line.size(), 75u);
}

// Lines and page breaks of whole printouts, each line shown by its address and a form feed as '|'.
TEST_F(BufferDump, LinesAndPageBreaks) {
  const struct {
    int32_t start, end;
    int16_t lines_per_page;
    const char* outline;
  } cases[] = {
      {0x00005, 0x00012, 68, "00000 00010 |"},  // the range widens to whole lines
      {0x00000, 0x0004F, 3, "00000 00010 00020 |00030 00040 |"},
      {0x00000, 0x0002F, 3, "00000 00010 00020 |"},  // a full last page gets no second feed
      {0x00000, 0x0004F, 0, "00000 00010 00020 00030 00040 "},
      {0x00000, 0x0001F, 1, "00000 |00010 |"},
      {0x7FFF5, 0x7FFFF, 68, "7FFF0 |"},  // the top of the largest buffer
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.outline);
    testing::TestPrinterScope printer;
    start();
    p.buf_start = c.start;
    p.buf_end = c.end;
    p.lines_per_page = c.lines_per_page;
    print_buffer(p);
    EXPECT_EQ(dump_outline(printer.log().bytes), c.outline);
    EXPECT_TRUE(printer.log().closed);
    EXPECT_EQ(message(), "Drucken beendet.");
  }
}

// The printer named PRN is a file in the working directory: the dump is appended to it, with the
// buffer's own bytes, through the menu key.
TEST_F(BufferDump, AppendsToAPrnFile) {
  dir.write_file("PRN", "earlier\r\n");
  start();
  for (int i = 0; i < 32; ++i) pc_buffer.write(0x20 + i, static_cast<uint8_t>(0x40 + i));
  p.buf_start = 0x20;
  p.buf_end = 0x3F;
  term().type("1");
  enter_menu(MENU_PRINT);  // the default name "PRN " with its blank
  EXPECT_EQ(dir.read_file("PRN"),
            "earlier\r\n"
            "00020:  40 41 42 43 44 45 46 47-48 49 4A 4B 4C 4D 4E 4F  :@ABCDEFGHIJKLMNO:\r\n"
            "00030:  50 51 52 53 54 55 56 57-58 59 5A 5B 5C 5D 5E 5F  :PQRSTUVWXYZ[\\]^_:\r\n"
            "\f");
  EXPECT_EQ(message(), "Drucken beendet.");
  EXPECT_EQ(current_menu, MENU_PRINT);
}

TEST_F(BufferDump, ShowsTheAddressOfTheLineBeingPrinted) {
  std::string seen;
  testing::TestPrinterScope printer(SIZE_MAX, [&](const std::string& bytes) {
    if (bytes.size() == 75 + 2 + 75) seen = screen().text(21, 3, 28);  // while line 2 goes out
  });
  start();
  p.buf_end = 0x2F;
  print_buffer(p);
  EXPECT_EQ(seen, "Speicheradresse: 00010 hex. ");
}

// A key pressed during the printout ends it after the current line; the key itself is thrown away
// (no beep when the menu reads its next key).
TEST_F(BufferDump, KeyStopsAfterTheCurrentLine) {
  bool pressed = false;
  testing::TestPrinterScope printer(SIZE_MAX, [&](const std::string& bytes) {
    if (!pressed && bytes.size() >= 75) {
      pressed = true;
      term().type_ahead("x");
    }
  });
  start();
  p.buf_end = 0xFFF;
  term().type("1");
  term().check([&] {
    EXPECT_EQ(dump_outline(printer.log().bytes), "00000 |");
    EXPECT_EQ(message(), "Drucken beendet.");
    EXPECT_EQ(screen().bells(), 0);
  });
  enter_menu(MENU_PRINT);
  EXPECT_TRUE(pressed);
}

TEST_F(BufferDump, Failures) {
  const struct {
    const char* name;
    size_t fail_after;
    const char* message;
    int opens;
    const char* outline;
  } cases[] = {
      {"", SIZE_MAX, "Kein Druckername angegeben.", 0, ""},
      {"LPT1", 100, "Geraetefehler beim Drucken.", 1, "00000 "},  // fails within line 2: no more
      {"LPT1", 0, "Geraetefehler beim Drucken.", 1, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    testing::TestPrinterScope printer(c.fail_after);
    start();
    p.buf_end = 0xFF;
    set_field_text(p.printer_name, c.name);
    print_buffer(p);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(printer.log().opens, c.opens);
    EXPECT_EQ(dump_outline(printer.log().bytes), c.outline);
  }
}

// A name the system cannot open, and a device that refuses the bytes.
TEST_F(BufferDump, DeviceErrorsOfRealPrinters) {
  start();
  p.buf_end = 0xFF;
  ASSERT_EQ(symlink("/dev/full", "PRN"), 0);
  print_buffer(p);
  EXPECT_EQ(message(), "Geraetefehler beim Drucken.");

  set_field_text(p.printer_name, "LPT9");  // only from a foreign settings file
  print_buffer(p);
  EXPECT_EQ(message(), "Ungueltiger Druckername.");

  ASSERT_EQ(symlink("missing-device", "COM2"), 0);
  set_field_text(p.printer_name, "COM2");
  print_buffer(p);
  EXPECT_EQ(message(), "Ungueltiger Druckername. (COM2 verweist ins Leere)");
}

}  // namespace
}  // namespace talveros
