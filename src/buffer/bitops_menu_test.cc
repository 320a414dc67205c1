#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using Bitops = testing::ScreenTest;
namespace keys = testing::keys;

// 7 is odd, so any 256 neighbouring bytes are all different; the pattern repeats every 100H
// addresses.
void fill_pattern(int32_t from, int32_t to) {
  for (int32_t a = from; a <= to; ++a) pc_buffer.write(a, static_cast<uint8_t>(a * 7 + 1));
}
// Gives the original byte from its address alone, so no second copy of the buffer is kept for
// comparison. The formula has to stay the same as in fill_pattern.
uint8_t pattern(int32_t a) { return static_cast<uint8_t>(a * 7 + 1); }

TEST_F(Bitops, ShowsOperandsStatusAndKeyLegend) {
  start();
  p.bitop_operand = 0x5A;
  p.bitop_copy_start = 0x12345;
  p.bitop_copy_len = 0x100;
  p.bitop_copy_dest = 0x20000;
  enter_menu(MENU_BITOPS);
  auto& s = screen();
  EXPECT_EQ(s.text(2, 3, 24), "Puffer-Bitmanipulationen");
  EXPECT_EQ(s.text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(s.text(5, 3, 36), "  1 = Operator-Byte:      5A    hex.");
  EXPECT_EQ(s.text(6, 3, 36), "  2 = COPY-Startadresse:  12345 hex.");
  EXPECT_EQ(s.text(7, 3, 36), "  3 = COPY-Laenge:        00100 hex.");
  EXPECT_EQ(s.text(8, 3, 36), "  4 = COPY-Zieladresse:   20000 hex.");
  EXPECT_EQ(s.text(23, 3, 21), "Puffer: 00000 - 007FF");
  // The length counts both ends: 7FFH - 0 + 1 = 800H.
  EXPECT_EQ(s.text(24, 3, 21), "Laenge:         00800");
  EXPECT_EQ(s.row(23).find("Input"), std::string::npos);  // no file names here
  EXPECT_EQ(s.text(23, 28, 9), "F1 = COPY");
  // Only the key name is in reverse video: "F1" takes columns 28 and 29, and column 31 is the
  // equals sign.
  EXPECT_TRUE(s.reverse(23, 28));
  EXPECT_FALSE(s.reverse(23, 31));
  EXPECT_EQ(s.text(24, 28, 50), "F6 = FILL  F7 = SUB  F8 = SHR  F9 = AND  F10 = INV");
  EXPECT_EQ(s.text(19, 3, 8), "Auswahl:");
  EXPECT_EQ(message(), "");
}

// Each operation over the working range 10H..1FH; the bytes at 0FH and 20H keep their value.
TEST_F(Bitops, OperationsChangeEveryByteOfTheRangeOnly) {
  // The values sit at the edges of 8-bit arithmetic: 90H + 80H = 110H keeps 10H, 00H - 01H wraps
  // to FFH, and 81H shifted left by 1 is 102H and keeps 02H. Shift counts of 8, 9 and FFH have to
  // give 0. INV appears with two operators because its result must not depend on the operator
  // byte.
  const struct {
    std::string_view key;
    const char* operand;
    uint8_t in, out;
  } cases[] = {
      {keys::F2, "01", 0xFF, 0x00}, {keys::F2, "80", 0x90, 0x10}, {keys::F7, "01", 0x00, 0xFF},
      {keys::F7, "10", 0x35, 0x25}, {keys::F3, "01", 0x81, 0x02}, {keys::F3, "07", 0x03, 0x80},
      {keys::F3, "08", 0xFF, 0x00}, {keys::F3, "FF", 0xFF, 0x00}, {keys::F8, "01", 0x81, 0x40},
      {keys::F8, "07", 0x80, 0x01}, {keys::F8, "09", 0xFF, 0x00}, {keys::F4, "0F", 0x30, 0x3F},
      {keys::F5, "FF", 0x0F, 0xF0}, {keys::F5, "00", 0x0F, 0x0F}, {keys::F6, "5A", 0x00, 0x5A},
      {keys::F9, "0F", 0x3C, 0x0C}, {keys::F10, "00", 0x0F, 0xF0}, {keys::F10, "FF", 0x00, 0xFF},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.operand) + " on " + std::to_string(c.in));
    start(0x10000);
    p.buf_start = 0x10;
    p.buf_end = 0x1F;
    // The input value is written one byte beyond each end of the range, so that 0FH and 20H can
    // show an operation that runs too far.
    for (int32_t a = 0x0F; a <= 0x20; ++a) pc_buffer.write(a, c.in);
    // The 1 opens the operator field, the case's two digits fill it, and the operation key follows
    // once the entry is finished.
    term().type("1");
    term().type(c.operand);
    term().press(keys::ENTER);
    term().press(c.key);
    enter_menu(MENU_BITOPS);
    // ASSERT stops at the first wrong byte and prints its address, instead of reporting up to 16
    // failures for one fault.
    for (int32_t a = 0x10; a <= 0x1F; ++a) ASSERT_EQ(pc_buffer.read(a), c.out) << a;
    EXPECT_EQ(pc_buffer.read(0x0F), c.in);
    EXPECT_EQ(pc_buffer.read(0x20), c.in);
    EXPECT_EQ(screen().text(5, 29, 2), c.operand);
    EXPECT_EQ(message(), "Operation ausgefuehrt.");
  }
}

// A working range that a foreign record left partly outside the buffer is cut at its edges.
TEST_F(Bitops, RangeOutsideTheBufferIsCut) {
  // An end of 7FFFFH is cut to FFFFH in the 64 KiB buffer, and a start of -100H is raised to 0.
  const struct {
    int32_t start, end;
    int32_t first, last;  // the bytes changed
  } cases[] = {{0x0FF00, 0x7FFFF, 0x0FF00, 0x0FFFF}, {-0x100, 0x0000F, 0x00000, 0x0000F}};
  for (auto& c : cases) {
    start(0x10000);
    fill_pattern(0, 0xFFFF);
    p.buf_start = c.start;
    p.buf_end = c.end;
    term().press(keys::F10);
    enter_menu(MENU_BITOPS);
    // The ~ operator works on int and sets the upper bits as well; the cast brings the expected
    // value back to one byte.
    EXPECT_EQ(pc_buffer.read(c.first), static_cast<uint8_t>(~pattern(c.first)));
    EXPECT_EQ(pc_buffer.read(c.last), static_cast<uint8_t>(~pattern(c.last)));
    // The neighbour is read only where one exists: the second case starts at address 0, and the
    // first ends on the buffer's last byte.
    if (c.first > 0) {
      EXPECT_EQ(pc_buffer.read(c.first - 1), pattern(c.first - 1));
    }
    if (c.last < 0xFFFF) {
      EXPECT_EQ(pc_buffer.read(c.last + 1), pattern(c.last + 1));
    }
  }
}

// The table cases queue no key, so the painting on entry alone has to cut the operands. With a
// size of 10000H and a start of F000H, 1000H bytes remain for the length. A start of FFFFFH in an
// 80000H buffer becomes 7FFFFH, which leaves a length of 1.
TEST_F(Bitops, OperandBoundsAreAppliedAfterEachKey) {
  const struct {
    int32_t size;
    int32_t start, len, dest;  // as stored or entered
    const char *shown_start, *shown_len, *shown_dest;
  } cases[] = {
      {0x10000, 0x0F000, 0x20000, 0x00000, "0F000", "01000", "00000"},
      {0x80000, 0xFFFFF, 0x00010, 0x00000, "7FFFF", "00001", "00000"},
      {0x10000, 0x00000, 0x00010, 0xFFFFF, "00000", "00010", "0FFFF"},
      {0x10000, 0x00010, 0x7FFFFFFF, 0x00000, "00010", "0FFF0", "00000"},  // no overflow
      {0x10000, -5, -1, -0x10000, "00000", "00000", "00000"},  // a foreign record
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.shown_start);
    start(c.size);
    p.bitop_copy_start = c.start;
    p.bitop_copy_len = c.len;
    p.bitop_copy_dest = c.dest;
    enter_menu(MENU_BITOPS);
    EXPECT_EQ(screen().text(6, 29, 5), c.shown_start);
    EXPECT_EQ(screen().text(7, 29, 5), c.shown_len);
    EXPECT_EQ(screen().text(8, 29, 5), c.shown_dest);
  }
  // Entered: start F000 first, then a length of 20000 is cut at the next key's painting.
  start(0x10000);
  // The first character selects the field and the rest is its value: 2 with F000, then 3 with
  // 20000. The length is cut to 10000H - F000H = 1000H.
  term().type("2F000\r");
  term().type("320000\r");
  enter_menu(MENU_BITOPS);
  EXPECT_EQ(screen().text(7, 29, 5), "01000");
  // The unary plus makes a temporary value, since EXPECT_EQ takes its arguments by reference and a
  // field of the packed record cannot be bound to one.
  EXPECT_EQ(+p.bitop_copy_len, 0x1000);
}

// COPY through the menu: the destination holds the source's old bytes in both directions, and the
// copy stops at the end of the buffer.
TEST_F(Bitops, CopyKeepsTheSourceContentsWhenBlocksOverlap) {
  // The field copied is the number of bytes expected to arrive, which can be less than len: from
  // F800H to the end of a 10000H buffer there is room for only 800H.
  const struct {
    const char* name;
    int32_t start, len, dest;
    int32_t copied;
  } cases[] = {
      {"destination above the source", 0x00000, 0x10, 0x00008, 0x10},
      {"destination below the source", 0x00008, 0x10, 0x00000, 0x10},
      {"far apart", 0x01000, 0x100, 0x08000, 0x100},
      {"cut at the buffer end", 0x0F000, 0x1000, 0x0F800, 0x800},
      {"onto itself", 0x00100, 0x10, 0x00100, 0x10},
      {"length 0", 0x00100, 0x0, 0x00200, 0x0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(0x10000);
    fill_pattern(0, 0xFFFF);
    p.bitop_copy_start = c.start;
    p.bitop_copy_len = c.len;
    p.bitop_copy_dest = c.dest;
    term().press(keys::F1);
    enter_menu(MENU_BITOPS);
    // The expected bytes come from the pattern and not from the buffer, because an overlapping
    // copy has already overwritten part of the source.
    for (int32_t i = 0; i < c.copied; ++i) {
      ASSERT_EQ(pc_buffer.read(c.dest + i), pattern(c.start + i)) << i;
    }
    // The byte before the destination is compared only when it exists and lies outside the source
    // block. With source 0 to FH and destination 8, address 7 is left out.
    if (c.dest > 0 && (c.dest - 1 < c.start || c.dest - 1 >= c.start + c.len)) {
      EXPECT_EQ(pc_buffer.read(c.dest - 1), pattern(c.dest - 1));
    }
    // With length 0 this is the destination byte itself, which has to be unchanged. The copy that
    // is cut ends at FFFFH and has no byte after it.
    if (c.dest + c.copied <= 0xFFFF) {
      EXPECT_EQ(pc_buffer.read(c.dest + c.copied), pattern(c.dest + c.copied));
    }
    EXPECT_EQ(message(), "Operation ausgefuehrt.");
  }
}

// The working range is the single byte at 0, while the keys enter start 100H, length 100H and
// destination 800H. The block 100H to 1FFH therefore goes to 800H to 8FFH.
TEST_F(Bitops, CopyIgnoresTheWorkingRange) {
  start(0x10000);
  fill_pattern(0, 0xFFFF);
  p.buf_start = 0;
  p.buf_end = 0;
  term().type("2100\r3100\r4800\r");
  term().press(keys::F1);
  enter_menu(MENU_BITOPS);
  EXPECT_EQ(pc_buffer.read(0x800), pattern(0x100));
  EXPECT_EQ(pc_buffer.read(0x8FF), pattern(0x1FF));
  EXPECT_EQ(pc_buffer.read(0), pattern(0));
}

TEST_F(Bitops, OperationMessagesAndOtherKeys) {
  start();
  term().press(keys::F6);
  // Checked before the next key, since the refused keys that follow clear the message line.
  term().check([&] { EXPECT_EQ(message(), "Operation ausgefuehrt."); });
  term().type("x");
  term().press(keys::HOME);
  term().check([&] {
    // One bell each for x and Home, neither of which has an action in this menu.
    EXPECT_EQ(screen().bells(), 2);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(next_menu, MENU_BITOPS);
  });
  term().press(keys::ESC);
  enter_menu(MENU_BITOPS);
  EXPECT_EQ(current_menu, MENU_MAIN);
  EXPECT_EQ(screen().text(4, 3, 22), "ESC = Programm beenden");
}

TEST_F(Bitops, WaitMessageIsShownWhileTheOperationRuns) {
  start();
  // Discards what start has written, so that the search below sees only the output of this menu.
  term().take_output();
  term().press(keys::F5);
  enter_menu(MENU_BITOPS);
  std::string out = term().take_output();
  // The finished screen shows just the last message, so the wait message has to be looked for in
  // the output stream.
  size_t wait = out.find("Operation wird ausgefuehrt...");
  ASSERT_NE(wait, std::string::npos);
  // Searching from the wait message onwards also proves the order of the two.
  EXPECT_NE(out.find("Operation ausgefuehrt.", wait), std::string::npos);
}

TEST_F(Bitops, HelpRepaintsMenuAndValues) {
  start();
  // A value that the menu legend does not contain, so finding it after the help shows that the
  // operands were painted again too.
  p.bitop_copy_dest = 0x4711;
  term().type("?");
  term().check([&] {
    EXPECT_EQ(message(), "Beenden der Hilfsinformation mit beliebiger Taste !");
    EXPECT_EQ(screen().text(4, 3, 16).find("ESC = "), std::string::npos);  // the page is shown
  });
  term().type("1");  // ends the help page
  enter_menu(MENU_BITOPS);
  EXPECT_EQ(screen().text(4, 3, 16), "ESC = Hauptmenue");
  EXPECT_EQ(screen().text(8, 29, 5), "04711");
  EXPECT_EQ(screen().text(23, 28, 9), "F1 = COPY");
}

}  // namespace
}  // namespace talveros
