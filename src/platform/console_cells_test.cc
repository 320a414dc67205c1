/*
 * Feeds terminal output to ConsoleCells and checks the CellSink operations that come out.
 * RecordingSink writes them as text, so the table of cases can compare their order and arguments
 * exactly; GridSink applies them to an 80 x 25 array, so the program's own painting can be judged
 * by the picture it leaves. For that, bytes go from Console through CellTerminal into ConsoleCells
 * and on to the grid. The attribute words of the Windows console are checked apart from both.
 */
#include "platform/console_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/screen.h"
#include "platform/cp437.h"

namespace talveros {
namespace {

// Converts one UTF-16 unit at a time, enough for the characters used here, none of which needs a
// surrogate pair.
std::string utf8_of(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) append_utf8(out, c);
  return out;
}

// Writes every operation down, one entry each, in the order they come.
class RecordingSink final : public CellSink {
 public:
  std::string log;

  void write_run(int row, int col, std::u16string_view text, uint8_t attr) override {
    note("run " + std::to_string(row) + "," + std::to_string(col) + " a" + std::to_string(attr) + " " + utf8_of(text));
  }
  void clear_screen() override { note("clear"); }
  void clear_row_from(int row, int col) override { note("erase " + std::to_string(row) + "," + std::to_string(col)); }
  void move_cursor(int row, int col) override { note("cursor " + std::to_string(row) + "," + std::to_string(col)); }
  void show_cursor(bool visible) override { note(visible ? "show" : "hide"); }
  void use_alternate_screen(bool on) override { note(on ? "alternate" : "main"); }
  void bell() override { note("bell"); }

 private:
  // The separator goes before an entry, so input that causes no operation leaves an empty log, as
  // the erase case expects. begin_frame and end_frame are not overridden and leave no entry.
  void note(const std::string& entry) { log += (log.empty() ? "" : "; ") + entry; }
};

struct CellCase {
  const char* what;
  // The pieces stay apart because the cursor is reported at the end of a piece: "abcd" in four
  // columns must log cursor 0,3 before the next piece is fed.
  std::vector<std::string> feeds;  // one feed() each
  std::string expected;
  int rows = 25, cols = 80;
};

TEST(ConsoleCells, TurnsTheProgramsOutputIntoCellOperations) {
  // Sequences count rows and columns from 1, the log from 0: ESC[5;3H places HAUPT at 4,2, and its
  // five characters leave the cursor at 4,7. In the case with broken UTF-8 each bad piece becomes
  // one replacement character, so three of them with A and B end at column 5.
  const CellCase cases[] = {
      {"text at the top left", {"AB"}, "run 0,0 a0 AB; cursor 0,2"},
      {"placed text", {"\x1b[5;3HHAUPT"}, "run 4,2 a0 HAUPT; cursor 4,7"},
      {"places outside the window are clamped, no numbers are the top left",
       {"\x1b[99;99HY\x1b[HX"}, "run 24,79 a0 Y; run 0,0 a0 X; cursor 0,1"},
      {"a run ends where the attributes change",
       {"a\x1b[7mF1\x1b[0m b"}, "run 0,0 a0 a; run 0,1 a2 F1; run 0,3 a0  b; cursor 0,5"},
      {"bold and reverse together, a list of attributes, switched off one by one",
       {"\x1b[1m\x1b[7mX\x1b[0;1mY\x1b[27mZ\x1b[22mW\x1b[5mV\x1b[25m"},
       "run 0,0 a3 X; run 0,1 a1 YZ; run 0,3 a0 W; run 0,4 a4 V; cursor 0,5"},
      {"the screen and the rest of a row cleared", {"ab\x1b[2J\x1b[3;7H\x1b[K"}, "run 0,0 a0 ab; clear; erase 2,6; cursor 2,6"},
      {"erase sequences the program does not write do nothing", {"\x1b[1J\x1b[1K\x1b[2K"}, ""},
      {"the frame's characters as UTF-8", {"╔═╗║"}, "run 0,0 a0 ╔═╗║; cursor 0,4"},
      {"bytes that are no UTF-8 show as replacement characters",
       {"\xff" "A\xe2\x95" "B\x80"}, "run 0,0 a0 \xef\xbf\xbd" "A\xef\xbf\xbd" "B\xef\xbf\xbd; cursor 0,5"},
      {"the cursor hidden and shown; it is only placed when it moved", {"\x1b[?25l", "\x1b[?25h"}, "hide; show"},
      {"the alternate screen is entered blank and left",
       {"\x1b[?1049h", "\x1b[?1049l"}, "alternate; clear; cursor 0,0; main; cursor 0,0"},
      {"the bell comes between the characters around it", {"ab\acd"}, "run 0,0 a0 ab; bell; run 0,2 a0 cd; cursor 0,4"},
      {"CR, LF and BS move the cursor; a character written back over starts a new run",
       {"ab\r\ncd\bX"}, "run 0,0 a0 ab; run 1,0 a0 cd; run 1,1 a0 X; cursor 1,2"},
      {"LF on the last row stays there", {"\x1b[25;1H\n\nA"}, "run 24,0 a0 A; cursor 24,1"},
      {"text wraps at the window's width", {"abcdef"}, "run 0,0 a0 abcd; run 1,0 a0 ef; cursor 1,2", 3, 4},
      {"a full row keeps the cursor on its last column until the next character",
       {"abcd", "\x1b[2;2HX"}, "run 0,0 a0 abcd; cursor 0,3; run 1,1 a0 X; cursor 1,2", 3, 4},
      {"nothing is written past the bottom right", {"\x1b[2;1Habcdef"}, "run 1,0 a0 abc; cursor 1,2", 2, 3},
      {"other sequences and control characters have no effect",
       {"X\x1b[5A\x1b[?7l\x1b" "c\tY\x01"}, "run 0,0 a0 XY; cursor 0,2"},
      {"an overlong sequence is read to its end and dropped",
       {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;7mN"}, "run 0,0 a0 N; cursor 0,1"},
      {"a sequence and a character cut between two writes",
       {"\x1b[2;", "3H\xc3", "\xa9"}, "cursor 1,2; run 1,2 a0 é; cursor 1,3"},
  };
  for (const CellCase& c : cases) {
    RecordingSink sink;
    ConsoleCells cells(sink);
    // The size is set before the first piece, since clamping and wrapping depend on it: 99;99 ends
    // at 24,79 in the default window.
    cells.set_size(c.rows, c.cols);
    for (const std::string& f : c.feeds) cells.feed(f);
    EXPECT_EQ(sink.log, c.expected) << c.what;
  }
}

TEST(ConsoleCells, AttributeWordsOfTheWindowsConsole) {
  const struct {
    uint8_t attr;
    uint16_t word;
  } cases[] = {
      {0, 0x07},                          // light grey on black
      {CELL_BOLD, 0x0F},                  // white
      {CELL_REVERSE, 0x70},               // black on light grey
      {CELL_BOLD | CELL_REVERSE, 0xF0},   // black on white
      {CELL_BLINK, 0x87},                 // the bright background
  };
  // Bold is applied before reverse, so both together move 0x0F to the background and give 0xF0;
  // blink adds the bright bit to a black background, giving 0x87. The int() makes a failing
  // attribute print as a number, not as a character.
  for (const auto& c : cases) EXPECT_EQ(console_attribute_word(c.attr), c.word) << int(c.attr);
}

// The cells of an 80 x 25 window as the operations leave them.
class GridSink final : public CellSink {
 public:
  struct Cell {
    char16_t ch = u' ';
    uint8_t attr = 0;
  };
  std::array<std::array<Cell, 80>, 25> cells{};

  std::string row_text(int row) const {
    std::u16string text;
    for (const Cell& c : cells[row]) text.push_back(c.ch);
    return utf8_of(text);
  }
  void write_run(int row, int col, std::u16string_view text, uint8_t attr) override {
    // at() throws past column 79, so a run that overshoots its row fails the test instead of
    // writing elsewhere.
    for (char16_t ch : text) cells[row].at(col++) = {ch, attr};
  }
  void clear_screen() override { cells = {}; }
  void clear_row_from(int row, int col) override {
    for (; col < 80; ++col) cells[row][col] = {};
  }
  void move_cursor(int, int) override {}
  void show_cursor(bool) override {}
  void use_alternate_screen(bool) override {}
  void bell() override {}
};

class CellTerminal final : public ByteTerminal {
 public:
  explicit CellTerminal(ConsoleCells& cells) : cells_(cells) {}
  void write(std::string_view bytes) override { cells_.feed(bytes); }
  size_t read(char*, size_t, int) override { return 0; }
  bool input_pending() override { return false; }
  void discard_input() override {}

 private:
  ConsoleCells& cells_;
};

// The program's own painting, through the console, lands in the cells where a terminal shows it:
// the frame's full rows do not push the next row down, the message is in its row.
TEST(ConsoleCells, TheProgramsFrameAndMessageLandInTheirCells) {
  GridSink grid;
  ConsoleCells cells(grid);
  CellTerminal terminal(cells);
  Console screen(terminal);
  set_console(&screen);
  paint_frame();
  show_message("Einlesen beendet.");
  goto_xy(3, 23);
  set_reverse();
  screen.put("F1");
  set_normal();
  screen.flush();
  // screen is a local, so the pointer registered above must not outlive it.
  set_console(nullptr);

  std::string middle;
  // 77 bars, two corners and one blank make 80 columns. They are appended as strings because the
  // bar takes several UTF-8 bytes and does not fit a char.
  for (int i = 0; i < 77; ++i) middle += "═";
  EXPECT_EQ(grid.row_text(0), "╔" + middle + "╗ ");
  EXPECT_EQ(grid.row_text(2), "╠" + middle + "╣ ");
  EXPECT_EQ(grid.row_text(24), "╚" + middle + "╝ ");
  // Border and blank, 17 characters of message, 59 blanks, border and last blank add up to 80
  // columns.
  EXPECT_EQ(grid.row_text(MESSAGE_ROW - 1), "║ Einlesen beendet." + std::string(59, ' ') + "║ ");
  // goto_xy(3, 23) takes the column first and counts from 1, so F1 covers columns 2 and 3 of row
  // 22; column 4 must still be normal.
  EXPECT_EQ(grid.cells[22][2].attr, CELL_REVERSE);
  EXPECT_EQ(grid.cells[22][3].attr, CELL_REVERSE);
  EXPECT_EQ(grid.cells[22][4].attr, 0);
}

}  // namespace
}  // namespace talveros
