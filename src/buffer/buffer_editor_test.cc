#include "buffer/buffer_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "buffer/editor_window.h"
#include "frame/settings_file.h"
#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

namespace keys = testing::keys;

// Five upper-case digits with leading zeros, the form in which the editor prints addresses: 0x1230
// becomes "01230".
std::string hex5(int32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%05X", static_cast<unsigned>(v));
  return s;
}

// Since each byte equals the low half of its address, a cell tells which address it was painted
// from: 0x01245 has to read 45. A wrong offset in painting or scrolling thus shows up as a wrong
// value.
class BufferEditor : public testing::ScreenTest {
 protected:
  // A started program whose buffer holds the low byte of each address, with the editor's window,
  // cursor and format as given; the editor is entered by open().
  void prepare(int32_t size, int32_t top, int32_t cursor, int16_t format = EDIT_FORMAT_HEX) {
    // This has to come first: starting the program loads the record, so window, cursor and format
    // set earlier would be lost.
    start(size);
    for (int32_t a = 0; a < pc_buffer.size(); ++a) pc_buffer.write(a, static_cast<uint8_t>(a));
    p.edit_top = top;
    p.edit_cursor = cursor;
    p.edit_format = format;
  }
  void open() { enter_menu(MENU_EDIT); }

  // Reads the four characters at the place that belongs to the address under the present
  // p.edit_top, so after a scroll the same address is looked up in its new row.
  std::string cell(int32_t address) {
    return screen().text(edit_cell_row(p, address), edit_cell_col(p, address), 4);
  }
  // The addresses whose cell shows its last value character in reverse video.
  std::vector<int32_t> highlighted() {
    // The value is right-aligned in its cell in all three formats, so offset 3 belongs to it
    // whether it has one, two or three characters. All 256 cells are scanned, so a highlight left
    // behind at the old cursor position appears as a second entry.
    std::vector<int32_t> found;
    for (int32_t a = p.edit_top; a < p.edit_top + 256; ++a) {
      if (screen().reverse(edit_cell_row(p, a), edit_cell_col(p, a) + 3)) found.push_back(a);
    }
    return found;
  }
  // What the user reads: the window from top, its address column and the legend, and the one
  // highlighted cell at cursor.
  void expect_window(int32_t top, int32_t cursor) {
    // The unary plus hands the macro a plain value instead of a reference to the record's field.
    EXPECT_EQ(+p.edit_top, top);
    EXPECT_EQ(+p.edit_cursor, cursor);
    EXPECT_EQ(screen().text(4, 3, 7), hex5(top) + "  ");
    // Row 19 is the sixteenth row of the window and starts 15 * 16 = 240 bytes after top.
    EXPECT_EQ(screen().text(19, 3, 5), hex5(top + 240));
    EXPECT_EQ(screen().text(23, 43, 5), hex5(top));
    EXPECT_EQ(highlighted(), std::vector<int32_t>{cursor});
  }
};

TEST_F(BufferEditor, PaintsWindowLegendAndHighlight) {
  // The cursor lies 0x15 = 21 bytes into the window, which is row 1, cell 5: screen row 5, columns
  // 30 to 33, with the two digits at 32 and 33.
  prepare(0x80000, 0x01230, 0x01245);
  open();
  auto& s = screen();
  EXPECT_EQ(s.text(2, 3, 16), "Puffer editieren");
  // 71 characters are the whole row: five digits, two blanks and 16 cells of four.
  EXPECT_EQ(s.text(4, 3, 71),
            "01230    30  31  32  33  34  35  36  37  38  39  3A  3B  3C  3D  3E  3F");
  EXPECT_EQ(s.text(19, 3, 11), "01320    20");
  expect_window(0x01230, 0x01245);
  EXPECT_EQ(cell(0x01245), "  45");
  EXPECT_FALSE(s.reverse(5, 10 + 4 * 5 + 1));  // the blanks before the value stay normal
  EXPECT_TRUE(s.reverse(5, 10 + 4 * 5 + 2));
  EXPECT_EQ(s.text(23, 3, 3), "ESC");
  EXPECT_TRUE(s.reverse(23, 3));
  EXPECT_EQ(s.text(23, 7, 12), "= Hauptmenue");
  EXPECT_EQ(s.text(23, 22, 27), "F1 = Anfangsadresse (01230)");
  EXPECT_TRUE(s.reverse(23, 22));
  EXPECT_TRUE(s.bold(23, 43));
  EXPECT_EQ(s.text(23, 72, 5), "HEX) ");
  EXPECT_TRUE(s.bold(23, 72));
  EXPECT_EQ(s.text(24, 3, 33), "Home End PgUp PgDn ↑ ↓ ← → = Curs");
  EXPECT_TRUE(s.reverse(24, 26));  // the left arrow, drawn by the glyph call
  EXPECT_EQ(s.text(24, 52, 25), "0..9, A..F = Dateneingabe");
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_EQ(message(), "");
}

// ASCII shows a character only for 20H to 7FH and falls back to three decimal digits outside that
// range, so 80H reads 128 and 1FH reads 031.
TEST_F(BufferEditor, CellTextsInTheThreeFormats) {
  const struct {
    int16_t format;
    uint8_t byte;
    const char* text;
    const char* legend;  // format name and the accepted keys
  } cases[] = {
      {EDIT_FORMAT_HEX, 0x3A, "  3A", "HEX) |0..9, A..F"},
      {EDIT_FORMAT_DEZ, 0xFF, " 255", "DEZ) |0..9      "},
      {EDIT_FORMAT_DEZ, 0x07, " 007", "DEZ) |0..9      "},
      {EDIT_FORMAT_ASCII, 'a', "   a", "ASCII|[20H..7FH]"},
      {EDIT_FORMAT_ASCII, 0x20, "    ", "ASCII|[20H..7FH]"},
      {EDIT_FORMAT_ASCII, 0x7F, "   ⌂", "ASCII|[20H..7FH]"},
      {EDIT_FORMAT_ASCII, 0x80, " 128", "ASCII|[20H..7FH]"},
      {EDIT_FORMAT_ASCII, 0x1F, " 031", "ASCII|[20H..7FH]"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    prepare(0x10000, 0x100, 0x100, c.format);
    // The same byte goes into a normal cell and into the cursor cell, because the highlighted one
    // is painted with escape sequences around the value and must still show the same four
    // characters.
    pc_buffer.write(0x105, c.byte);
    pc_buffer.write(0x100, c.byte);
    open();
    EXPECT_EQ(cell(0x105), c.text);
    EXPECT_EQ(cell(0x100), c.text);
    EXPECT_EQ(highlighted(), std::vector<int32_t>{0x100});
    // Format name and accepted keys stand in different legend rows; joining them with a bar lets
    // one table string cover both.
    EXPECT_EQ(screen().text(23, 72, 5) + "|" + screen().text(24, 52, 10), c.legend);
  }
}

// A move that can't change anything beeps once and leaves window and cursor alone; a move that is
// merely cut short stays silent. PgUp takes 100H off the cursor address even when the window moves
// by less: from top 0080H, cursor 0170H goes to 0070H. PgDn differs when it is cut: from top FE80H
// the window stops at FF00H and the cursor goes to its first byte, not to FF85H.
TEST_F(BufferEditor, MovementAtTheEdgesOfA64KiBBuffer) {
  const struct {
    const char* name;
    std::string_view key;
    int32_t top, cursor;
    int32_t new_top, new_cursor;
    bool beeps;
  } cases[] = {
      {"PgDn on the last page", keys::PGDN, 0xFF00, 0xFF10, 0xFF00, 0xFF10, true},
      {"PgDn", keys::PGDN, 0x0000, 0x0045, 0x0100, 0x0145, false},
      {"PgDn onto the last page", keys::PGDN, 0xFE80, 0xFE85, 0xFF00, 0xFF00, false},
      {"PgDn onto the last page, first byte", keys::PGDN, 0xFE00, 0xFE00, 0xFF00, 0xFF00, false},
      {"PgUp on byte 0", keys::PGUP, 0x0000, 0x0000, 0x0000, 0x0000, true},
      {"PgUp on the first page", keys::PGUP, 0x0000, 0x0050, 0x0000, 0x0000, false},
      {"PgUp", keys::PGUP, 0x0300, 0x0345, 0x0200, 0x0245, false},
      {"PgUp near the start", keys::PGUP, 0x0080, 0x0170, 0x0000, 0x0070, false},
      {"Up inside", keys::UP, 0x0100, 0x0125, 0x0100, 0x0115, false},
      {"Up on the top row scrolls", keys::UP, 0x0100, 0x0105, 0x00F0, 0x00F5, false},
      {"Up on row 0 of the buffer", keys::UP, 0x0000, 0x0005, 0x0000, 0x0005, true},
      {"Down inside", keys::DOWN, 0x0000, 0x0005, 0x0000, 0x0015, false},
      {"Down on the bottom row scrolls", keys::DOWN, 0x0000, 0x00F5, 0x0010, 0x0105, false},
      {"Down on the last row of the buffer", keys::DOWN, 0xFF00, 0xFFF5, 0xFF00, 0xFFF5, true},
      {"Left inside", keys::LEFT, 0x0000, 0x0003, 0x0000, 0x0002, false},
      {"Left on the first cell scrolls", keys::LEFT, 0x0100, 0x0100, 0x00F0, 0x00FF, false},
      {"Left on byte 0", keys::LEFT, 0x0000, 0x0000, 0x0000, 0x0000, true},
      {"Right inside", keys::RIGHT, 0x0000, 0x0005, 0x0000, 0x0006, false},
      {"Right on the last cell scrolls", keys::RIGHT, 0x0000, 0x00FF, 0x0010, 0x0100, false},
      {"Right on the last byte", keys::RIGHT, 0xFF00, 0xFFFF, 0xFF00, 0xFFFF, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    prepare(0x10000, c.top, c.cursor);
    term().press(c.key);
    // Taken as a baseline, so that only bells rung while the key is handled are counted.
    int bells = screen().bells();
    open();
    expect_window(c.new_top, c.new_cursor);
    EXPECT_EQ(screen().bells() - bells, c.beeps ? 1 : 0);
  }
}

// Both keys round down to a multiple of 100H and put the cursor on the first byte of that page,
// not on the limit itself: start 01234H leads to 01200H, end 7FFFFH to 7FF00H.
TEST_F(BufferEditor, HomeAndEndShowThePagesOfTheWorkingRange) {
  prepare(0x80000, 0x5000, 0x5010);
  p.buf_start = 0x01234;
  p.buf_end = 0x7FFFF;
  term().press(keys::HOME);
  term().check([&] { expect_window(0x01200, 0x01200); });
  term().press(keys::END);
  open();
  expect_window(0x7FF00, 0x7FF00);
}

// The entry is rounded down to a whole row and then held at buffer size minus 100H, so that the
// window stays full: 12345H gives 12340H, and FFFFH in a 64 KiB buffer gives FF00H. An empty entry
// counts as 0.
TEST_F(BufferEditor, F1SetsTheWindowStart) {
  const struct {
    int32_t size;
    const char* entry;
    int32_t top;
  } cases[] = {
      {0x80000, "12345", 0x12340},
      {0x10000, "FFFF", 0xFF00},
      {0x10000, "FEF0", 0xFEF0},
      {0x10000, "FF00", 0xFF00},
      {0x10000, "", 0x0000},
      {0x10000, "FFFFF", 0xFF00},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // Window and cursor start away from every expected result, so an entry that was ignored would
    // be noticed.
    prepare(c.size, 0x100, 0x180);
    term().press(keys::F1);
    term().type(c.entry);
    term().press(keys::ENTER);
    open();
    expect_window(c.top, c.top);
    // The input field shares its place with the legend's address and shows the text cursor;
    // afterwards the address has to be bold again and the cursor hidden.
    EXPECT_TRUE(screen().bold(23, 43));
    EXPECT_FALSE(screen().cursor_visible());
  }
}

// Byte 41H is 65 in decimal and the letter A in ASCII, so each step of the cycle gives a different
// cell text.
TEST_F(BufferEditor, F2CyclesTheFormats) {
  prepare(0x10000, 0, 0x41);
  term().press(keys::F2);
  term().check([&] {
    EXPECT_EQ(+p.edit_format, EDIT_FORMAT_DEZ);
    EXPECT_EQ(cell(0x41), " 065");
    EXPECT_EQ(screen().text(23, 72, 3), "DEZ");
  });
  term().press(keys::F2);
  term().check([&] {
    EXPECT_EQ(cell(0x41), "   A");
    EXPECT_EQ(screen().text(23, 72, 5), "ASCII");
  });
  term().press(keys::F2);
  open();
  EXPECT_EQ(+p.edit_format, EDIT_FORMAT_HEX);
  EXPECT_EQ(cell(0x41), "  41");
  EXPECT_EQ(highlighted(), std::vector<int32_t>{0x41});
}

// A format value that only a foreign record can hold shows no cells and takes no entry; F2 leads
// back to HEX from any such value.
TEST_F(BufferEditor, UnknownFormatShowsNothingAndF2LeadsToHex) {
  // One value above the known formats and one below zero, since a correction that tests only one
  // side would let the other through.
  for (int16_t format : {int16_t{7}, int16_t{-1}}) {
    SCOPED_TRACE(format);
    prepare(0x10000, 0x100, 0x105, format);
    int bells = screen().bells();
    term().type("3");
    // The callback holds bells by reference, which works because open() runs it within the same
    // pass of the loop.
    term().check([&] {
      EXPECT_EQ(screen().text(4, 3, 11), "00100      ");
      EXPECT_EQ(screen().text(23, 72, 6), "?????" ")");
      EXPECT_EQ(pc_buffer.read(0x105), 0x05);
      EXPECT_EQ(screen().bells(), bells + 1);
    });
    term().press(keys::F2);
    open();
    EXPECT_EQ(+p.edit_format, EDIT_FORMAT_HEX);
    EXPECT_EQ(cell(0x105), "  05");
    EXPECT_EQ(highlighted(), std::vector<int32_t>{0x105});
  }
}

// A store puts the byte under the cursor and moves on one cell; a refused entry beeps and leaves
// the byte, the cursor and the cell as they were.
TEST_F(BufferEditor, DataEntryInTheThreeFormats) {
  // Keys are strings, since an arrow key or an umlaut arrives as several bytes. HEX takes two
  // digits, DEZ three and ASCII one character. A wrong key in the middle discards the whole entry
  // with a single beep and is not carried out as a command: RIGHT after "3" doesn't move the
  // cursor, and ESC after "12" doesn't leave the editor. 256 fails only at its third digit, when
  // the value exceeds a byte.
  const struct {
    int16_t format;
    std::vector<std::string_view> keys;
    bool stored;
    uint8_t byte;
    const char* cell;  // the cell's text afterwards
  } cases[] = {
      {EDIT_FORMAT_HEX, {"3", "A"}, true, 0x3A, "  3A"},
      {EDIT_FORMAT_HEX, {"f", "e"}, true, 0xFE, "  FE"},
      {EDIT_FORMAT_HEX, {"3", "G"}, false, 0, ""},
      {EDIT_FORMAT_HEX, {"3", keys::RIGHT}, false, 0, ""},
      {EDIT_FORMAT_HEX, {"G"}, false, 0, ""},
      {EDIT_FORMAT_HEX, {keys::F3}, false, 0, ""},
      {EDIT_FORMAT_DEZ, {"2", "5", "5"}, true, 0xFF, " 255"},
      {EDIT_FORMAT_DEZ, {"0", "0", "7"}, true, 0x07, " 007"},
      {EDIT_FORMAT_DEZ, {"2", "5", "6"}, false, 0, ""},
      {EDIT_FORMAT_DEZ, {"9", "9", "9"}, false, 0, ""},
      {EDIT_FORMAT_DEZ, {"1", "x"}, false, 0, ""},
      {EDIT_FORMAT_DEZ, {"1", "2", keys::ESC}, false, 0, ""},
      {EDIT_FORMAT_DEZ, {"A"}, false, 0, ""},
      {EDIT_FORMAT_ASCII, {"a"}, true, 0x61, "   a"},
      {EDIT_FORMAT_ASCII, {" "}, true, 0x20, "    "},
      {EDIT_FORMAT_ASCII, {"~"}, true, 0x7E, "   ~"},
      {EDIT_FORMAT_ASCII, {"ä"}, false, 0, ""},  // CP437 84H: above 7FH
      {EDIT_FORMAT_ASCII, {keys::ENTER}, false, 0, ""},
  };
  // The old byte here is 34H, which reads 34, 052 or the digit 4 depending on the format.
  const int32_t at = 0x1234;
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys[0]) + " format " + std::to_string(c.format));
    prepare(0x10000, 0x1200, at, c.format);
    uint8_t old = pc_buffer.read(at);
    for (auto k : c.keys) term().press(k);
    int bells = screen().bells();
    open();
    if (c.stored) {
      EXPECT_EQ(pc_buffer.read(at), c.byte);
      EXPECT_EQ(cell(at), c.cell);
      expect_window(0x1200, at + 1);
      EXPECT_EQ(screen().bells(), bells);
    } else {
      EXPECT_EQ(pc_buffer.read(at), old);
      // Indexed by the format number, so the order must follow the constants: HEX 0, DEZ 1, ASCII
      // 2.
      const char* unchanged[] = {"  34", " 052", "   4"};
      EXPECT_EQ(cell(at), unchanged[c.format]);
      expect_window(0x1200, at);
      EXPECT_EQ(screen().bells(), bells + 1);
    }
    // The neighbour must keep its byte, also after a store that moved the cursor onto it.
    EXPECT_EQ(pc_buffer.read(at + 1), static_cast<uint8_t>(at + 1));
    EXPECT_FALSE(screen().cursor_visible());
  }
}

// Storing at 01FFH moves the cursor to 0200H, just outside the window, which scrolls by one row to
// 0110H. At FFFFH there is no next byte: the store counts, the cursor stays, and unlike the RIGHT
// key on that byte it doesn't beep.
TEST_F(BufferEditor, StoreOnTheLastCellScrollsExceptOnTheLastWindow) {
  prepare(0x10000, 0x0100, 0x01FF);
  term().type("12");
  term().check([&] {
    EXPECT_EQ(pc_buffer.read(0x01FF), 0x12);
    expect_window(0x0110, 0x0200);
    EXPECT_EQ(cell(0x01FF), "  12");
  });
  // Works off the first script before prepare() starts the program afresh for the second case.
  open();
  prepare(0x10000, 0xFF00, 0xFFFF);
  term().type("34");
  int bells = screen().bells();
  open();
  EXPECT_EQ(pc_buffer.read(0xFFFF), 0x34);
  expect_window(0xFF00, 0xFFFF);
  EXPECT_EQ(cell(0xFFFF), "  34");
  EXPECT_EQ(screen().bells(), bells);
}

TEST_F(BufferEditor, MovingTheHighlightRepaintsTwoCellsOnly) {
  prepare(0x10000, 0x0000, 0x0011);
  term().check([&] { term().take_output(); });
  term().press(keys::RIGHT);
  term().check([&] {
    std::string out = term().take_output();
    EXPECT_EQ(out.find("00010  "), std::string::npos);  // no row is painted again
    // The two cells stand side by side: one run from the first.
    EXPECT_NE(out.find("\x1b[5;14H  11  \x1b[7m12\x1b[0m"), std::string::npos) << out;
  });
  term().press(keys::DOWN);
  open();
  expect_window(0x0000, 0x0022);
}

TEST_F(BufferEditor, ReopensWhereItWasLeft) {
  prepare(0x80000, 0x0000, 0x0000);
  term().press(keys::F2);
  term().press(keys::PGDN);
  term().press(keys::RIGHT);
  term().press(keys::ESC);
  // Runs after ESC, while the main menu is up: the text cursor is back and the status line has
  // replaced the editor's legend.
  term().check([&] {
    EXPECT_EQ(current_menu, MENU_MAIN);
    EXPECT_TRUE(screen().cursor_visible());
    EXPECT_EQ(screen().text(23, 3, 7), "Puffer:");
  });
  term().type("6");
  open();
  EXPECT_EQ(current_menu, MENU_EDIT);
  EXPECT_EQ(+p.edit_format, EDIT_FORMAT_DEZ);
  expect_window(0x0100, 0x0101);
  EXPECT_EQ(cell(0x0101), " 001");
}

TEST_F(BufferEditor, ReopensWhereItWasLeftAfterARestart) {
  prepare(0x80000, 0x12340, 0x12377, EDIT_FORMAT_ASCII);
  // Stops the test on failure, because the restart would then read a record without this window.
  ASSERT_EQ(save_settings(p), 0);
  start();  // the next run reads the record back
  open();
  EXPECT_EQ(+p.edit_format, EDIT_FORMAT_ASCII);
  expect_window(0x12340, 0x12377);
  EXPECT_EQ(screen().text(23, 72, 5), "ASCII");
}

// A window stored while the buffer was larger, or between two rows, is brought back to a window
// of whole rows inside the buffer; it never shows or edits addresses beyond the end.
TEST_F(BufferEditor, StoredWindowIsBroughtIntoTheBuffer) {
  // The top is rounded down to a row and held at size minus 100H; the cursor survives if it lies
  // in the resulting window and otherwise goes to its first byte. With 50000H bytes, top 4FFF0H
  // becomes 4FF00H and still contains cursor 4FFF5H, while 60010H is outside and becomes 4FF00H.
  const struct {
    int32_t size, top, cursor;
    int32_t shown_top, shown_cursor;
  } cases[] = {
      {0x50000, 0x4FFF0, 0x4FFF5, 0x4FF00, 0x4FFF5},
      {0x50000, 0x60000, 0x60010, 0x4FF00, 0x4FF00},
      {0x10000, 0x01235, 0x01236, 0x01230, 0x01236},
      {0x10000, 0x0FEFA, 0x0FEFA, 0x0FEF0, 0x0FEFA},
      {0x10000, 0x00100, 0x00300, 0x00100, 0x00100},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.top);
    prepare(c.size, c.top, c.cursor);
    p.edit_top = c.top;  // as loaded, past what start-up corrects
    p.edit_cursor = c.cursor;
    open();
    expect_window(c.shown_top, c.shown_cursor);
  }
  // From the realigned window near the end, scrolling stops at the last row of the buffer.
  prepare(0x10000, 0x0FEFA, 0x0FFEA);
  // The window opens at FEF0H with the cursor in its bottom row. The first DOWN scrolls to FF00H
  // and reaches FFFAH; the second finds no further row and beeps.
  term().press(keys::DOWN);
  term().press(keys::DOWN);
  int bells = screen().bells();
  open();
  expect_window(0xFF00, 0xFFFA);
  EXPECT_EQ(screen().bells(), bells + 1);
}

TEST_F(BufferEditor, HelpRepaintsTheWindowAndKeepsTheLegend) {
  prepare(0x10000, 0x0200, 0x0234);
  term().type("?");
  term().check([&] {
    EXPECT_EQ(message(), "Beenden der Hilfsinformation mit beliebiger Taste !");
    EXPECT_EQ(screen().text(4, 3, 16).find("ESC = "), std::string::npos);  // the page is shown
  });
  // The key that ends the help page is used up there and must not reach the editor as data, which
  // the unchanged byte and cursor confirm.
  term().type(" ");  // ends the help page
  open();
  expect_window(0x0200, 0x0234);
  EXPECT_EQ(screen().text(24, 52, 10), "0..9, A..F");
  EXPECT_EQ(pc_buffer.read(0x0234), 0x34);
  EXPECT_FALSE(screen().cursor_visible());
}

}  // namespace
}  // namespace talveros
