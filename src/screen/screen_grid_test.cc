#include "screen/screen_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/screen.h"

namespace talveros {
namespace {

std::string utf8_of(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) append_utf8(out, c);
  return out;
}

// Writes every operation down, one entry each, in the order they come; frames end with "|".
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
  void bell() override { note("bell"); }
  void end_frame() override { note("|"); }
  std::string take() { return std::exchange(log, ""); }

 private:
  void note(const std::string& entry) { log += (log.empty() ? "" : "; ") + entry; }
};

// A terminal drawn through cell operations, with a clock the test moves; its keys are Enter.
class CellTerminal final : public ByteTerminal {
 public:
  explicit CellTerminal(CellSink& sink) : sink_(sink) {}
  void write(std::string_view) override { ADD_FAILURE() << "the screen is drawn as cells"; }
  CellSink* cell_output() override { return &sink_; }
  int64_t clock_ms() const override { return now; }
  size_t read(char* buf, size_t, int) override {
    if (resize) return 0;
    if (grow_after_reads > 0 && --grow_after_reads == 0) {
      rows = 25;
      cols = 80;
      resize = true;
      return 0;
    }
    buf[0] = '\r';
    return 1;
  }
  bool input_pending() override { return false; }
  void discard_input() override {}
  bool take_resize() override { return std::exchange(resize, false); }
  TerminalSize size() const override { return {rows, cols}; }

  int64_t now = 1000;
  bool resize = false;
  int rows = 25, cols = 80;
  int grow_after_reads = 0;

 private:
  CellSink& sink_;
};

struct ConsoleOnCells : ::testing::Test {
  RecordingSink sink;
  CellTerminal terminal{sink};
  Console screen{terminal};
  ConsoleOnCells() { set_console(&screen); }
  ~ConsoleOnCells() override { set_console(nullptr); }
};

// What one update sends for what was drawn since the last one.
TEST_F(ConsoleOnCells, AnUpdateSendsWhatWasDrawn) {
  using Draw = void (*)(Console&);
  const struct {
    const char* what;
    Draw draw;
    std::string sent;
  } cases[] = {
      {"text at the top left", [](Console& s) { s.put("AB"); }, "run 0,0 a0 AB; cursor 0,2; |"},
      {"placed text", [](Console& s) { s.move_to(3, 5); s.put("HAUPT"); }, "run 4,2 a0 HAUPT; cursor 4,7; |"},
      {"places outside the picture are clamped",
       [](Console& s) { s.move_to(99, 99); s.put("Y"); s.move_to(0, 0); s.put("X"); },
       "run 0,0 a0 X; cursor 0,1; |"},  // (the bottom right cell is never sent)
      {"a run is split where the attributes change",
       [](Console& s) { s.put("a"); set_reverse(); s.put("F1"); set_normal(); s.put(" b"); },
       "run 0,0 a0 a; run 0,1 a2 F1; run 0,3 a0  b; cursor 0,5; |"},
      {"bold and reverse together",
       [](Console& s) { set_bold(); set_reverse(); s.put("X"); set_normal(); s.put("Y"); },
       "run 0,0 a3 X; run 0,1 a0 Y; cursor 0,2; |"},
      {"CP437 frame characters as their Unicode", [](Console& s) { s.put("\xc9\xcd\xbb\xba"); },
       "run 0,0 a0 ╔═╗║; cursor 0,4; |"},
      {"what was overwritten before the update is not sent",
       [](Console& s) { s.move_to(1, 1); s.put("AAAAA"); s.move_to(1, 1); s.put("BB"); },
       "run 0,0 a0 BBAAA; cursor 0,2; |"},
      {"a short gap is sent along, a long one is not",
       [](Console& s) { s.put("A"); s.move_to(4, 1); s.put("B"); s.move_to(20, 1); s.put("C"); },
       "run 0,0 a0 A  B; run 0,19 a0 C; cursor 0,20; |"},
      {"the screen cleared: one clear, then what was drawn after it",
       [](Console& s) { s.put("xyz"); s.clear_screen(); s.move_to(7, 3); s.put("Q"); },
       "clear; run 2,6 a0 Q; cursor 2,7; |"},
      {"the rest of a row cleared over what was drawn there",
       [](Console& s) { s.move_to(1, 2); s.put("abcdef"); s.move_to(3, 2); s.clear_to_end_of_row(); },
       "erase 1,2; run 1,0 a0 ab; cursor 1,2; |"},
      {"the cursor hidden before anything is drawn", [](Console& s) { s.show_cursor(false); s.put("A"); },
       "hide; run 0,0 a0 A; cursor 0,1; |"},
      {"the bell is rung at the update", [](Console& s) { s.put("ab\a"); }, "run 0,0 a0 ab; bell; cursor 0,2; |"},
      {"CR, LF and BS move the cursor", [](Console& s) { s.put("ab\r\ncd\bX"); },
       "run 0,0 a0 ab; run 1,0 a0 cX; cursor 1,2; |"},
      {"LF on the last row stays there", [](Console& s) { s.move_to(1, 25); s.put("\n\nA"); },
       "run 24,0 a0 A; cursor 24,1; |"},
      {"nothing is drawn past the last column", [](Console& s) { s.move_to(79, 3); s.put("abc"); },
       "run 2,78 a0 ab; cursor 2,79; |"},
      // Text is text: an escape byte in it (a name from a file, say) moves and clears nothing.
      {"control characters draw nothing, ESC among them", [](Console& s) { s.put("X\x1b\tY\x01\x0e\x7f"); },
       "run 0,0 a0 XY; cursor 0,2; |"},
      {"what follows an ESC is drawn as the text it is", [](Console& s) { s.put("\x1b[2J"); },
       "run 0,0 a0 [2J; cursor 0,3; |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    screen.clear_screen();
    screen.move_to(1, 1);
    set_normal();
    screen.show_cursor(true);
    screen.update_now();
    sink.take();
    c.draw(screen);
    screen.update_now();
    EXPECT_EQ(sink.take(), c.sent);
  }
}

TEST_F(ConsoleOnCells, NothingToSendSendsNoFrame) {
  screen.put("A");
  screen.update_now();
  sink.take();
  screen.update_now();
  screen.flush();
  EXPECT_EQ(sink.take(), "");
}

// During a long operation the terminal gets the picture at most every UPDATE_INTERVAL_MS; a key
// wait and an abort check that finds the interval over send what waits.
TEST_F(ConsoleOnCells, UpdatesOfALongOperationAreSpaced) {
  screen.update_now();  // the last update: now
  sink.take();
  for (int address = 0; address < 1000; ++address) {
    screen.move_to(16, 21);
    screen.printf("%05X", address);
    screen.flush();
    if (address == 499) terminal.now += UPDATE_INTERVAL_MS;  // the interval is over in the middle
  }
  EXPECT_EQ(sink.take(), "run 20,15 a0 001F4; cursor 20,20; |") << "the value of the one update";
  terminal.now += UPDATE_INTERVAL_MS - 1;
  screen.flush();
  EXPECT_EQ(sink.take(), "") << "not yet due";
  terminal.now += 1;
  EXPECT_FALSE(screen.key_pending());
  EXPECT_EQ(sink.take(), "run 20,15 a0 003E7; cursor 20,20; |") << "due: the abort check sends it";

  screen.move_to(16, 21);
  screen.put("FERTIG");
  screen.flush();
  EXPECT_EQ(sink.take(), "");
  EXPECT_EQ(screen.read_key(), '\r');
  EXPECT_EQ(sink.take(), "run 20,15 a0 FERTIG; cursor 20,21; |") << "a key wait sends at once";
}

// After a resize the whole picture is sent again: cleared, the cells that are not blank, the
// cursor where it was and as it was.
TEST_F(ConsoleOnCells, ARepaintSendsThePictureFromTheGrid) {
  screen.put("AB");
  screen.move_to(40, 1);
  set_reverse();
  screen.put("R");
  set_normal();
  screen.move_to(79, 25);
  screen.put("Z");
  screen.move_to(3, 5);
  screen.show_cursor(false);
  screen.update_now();
  sink.take();
  terminal.resize = true;
  EXPECT_EQ(screen.read_key(), '\r');
  EXPECT_EQ(sink.take(), "hide; clear; run 0,0 a0 AB; run 0,39 a2 R; run 24,78 a0 Z; cursor 4,2; |");
}

// The notice of a window too small is drawn there, wrapped at its width; once the window is
// large enough again the picture comes back from the grid, with what was drawn meanwhile.
TEST_F(ConsoleOnCells, TheSizeNoticeAndThePictureAfterIt) {
  screen.move_to(3, 3);
  screen.put("MENUE");
  screen.update_now();
  sink.take();
  terminal.rows = 10;
  terminal.cols = 30;
  terminal.resize = true;
  terminal.grow_after_reads = 2;  // a key on the notice, then the window is large again
  EXPECT_EQ(screen.read_key(), '\r');
  std::vector<std::string> frames;
  std::string sent = sink.take();
  for (size_t at = 0; at < sent.size();) {
    size_t end = sent.find("|", at);
    frames.push_back(sent.substr(at, end - at));
    at = end + 3;
  }
  ASSERT_EQ(frames.size(), 2u) << sent;
  EXPECT_EQ(frames[0].rfind("clear; run 0,0 a0 ", 0), 0u) << frames[0];
  EXPECT_EQ(frames[0].find("; ", 18), 18u + 30u) << "the first row holds 30 characters: " << frames[0];
  EXPECT_NE(frames[0].find("; run 1,0 a0 "), std::string::npos) << "the text goes on in the next: " << frames[0];
  EXPECT_EQ(frames[1], "clear; run 2,2 a0 MENUE; cursor 2,7; show; ");
}

// The program's own painting, through the console, lands in the cells where a terminal shows it:
// the frame's full rows, the message in its row, reverse where it was set.
TEST(ConsoleCells, TheProgramsFrameAndMessageLandInTheirCells) {
  struct GridSink final : CellSink {
    std::array<std::array<std::pair<char16_t, uint8_t>, 80>, 25> cells{};
    GridSink() {
      for (auto& r : cells) r.fill({u' ', 0});
    }
    std::string row_text(int row) const {
      std::u16string text;
      for (auto& c : cells[row]) text.push_back(c.first);
      return utf8_of(text);
    }
    void write_run(int row, int col, std::u16string_view text, uint8_t attr) override {
      for (char16_t ch : text) cells[row].at(col++) = {ch, attr};
    }
    void clear_screen() override {
      for (auto& r : cells) r.fill({u' ', 0});
    }
    void clear_row_from(int row, int col) override {
      for (; col < 80; ++col) cells[row][col] = {u' ', 0};
    }
    void move_cursor(int, int) override {}
    void show_cursor(bool) override {}
    void bell() override {}
  } grid;
  CellTerminal terminal(grid);
  Console screen(terminal);
  set_console(&screen);
  paint_frame();
  show_message("Einlesen beendet.");
  goto_xy(3, 23);
  set_reverse();
  screen.put("F1");
  set_normal();
  screen.update_now();
  set_console(nullptr);

  std::string middle;
  for (int i = 0; i < 77; ++i) middle += "═";
  EXPECT_EQ(grid.row_text(0), "╔" + middle + "╗ ");
  EXPECT_EQ(grid.row_text(2), "╠" + middle + "╣ ");
  EXPECT_EQ(grid.row_text(24), "╚" + middle + "╝ ");
  EXPECT_EQ(grid.row_text(MESSAGE_ROW - 1), "║ Einlesen beendet." + std::string(59, ' ') + "║ ");
  EXPECT_EQ(grid.cells[22][2].second, CELL_REVERSE);
  EXPECT_EQ(grid.cells[22][3].second, CELL_REVERSE);
  EXPECT_EQ(grid.cells[22][4].second, 0);
}

}  // namespace
}  // namespace talveros
