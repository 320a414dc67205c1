/*
 * Checks the exact bytes that a frame of cell operations turns into. Each table case runs between
 * begin_frame and end_frame on a fresh VtCells, so no cursor place or attribute carries over from
 * one case to the next. The calls count rows and columns from 0, the expected sequences from 1. A
 * second test covers the frame without operations.
 */
#include "platform/vt_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talveros {
namespace {

class WriteRecordingTerminal final : public ByteTerminal {
 public:
  explicit WriteRecordingTerminal(bool utf8) : utf8_(utf8) {}
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  size_t read(char*, size_t, int) override { return 0; }
  bool input_pending() override { return false; }
  void discard_input() override {}
  bool utf8() const override { return utf8_; }
  std::vector<std::string> writes;

 private:
  bool utf8_;
};

// One frame of operations and the bytes it becomes.
TEST(VtCells, FramesBecomeEscapeSequences) {
  const struct {
    const char* what;
    void (*frame)(VtCells&);
    std::string bytes;
    bool utf8 = true;
  } cases[] = {
      {"a run is placed, a run that goes on where the last ended is not",
       [](VtCells& vt) {
         // Column 13 plus four characters gives 17, and 17 plus two gives 19, so only the first
         // run needs a placement: row 4, column 13 becomes 5;14.
         vt.write_run(4, 13, u"  11", 0);
         vt.write_run(4, 17, u"  ", 0);
         vt.write_run(4, 19, u"12", CELL_REVERSE);
       },
       "\x1b[5;14H  11  \x1b[7m12\x1b[0m"},
      {"attributes: added ones alone, one switched off by the reset",
       [](VtCells& vt) {
         vt.write_run(0, 0, u"a", CELL_BOLD);
         vt.write_run(0, 1, u"b", CELL_BOLD | CELL_REVERSE);
         // Bold has to go while reverse stays, so everything is reset and reverse is set again.
         vt.write_run(0, 2, u"c", CELL_REVERSE);
       },
       "\x1b[1;1H\x1b[1ma\x1b[7mb\x1b[0m\x1b[7mc\x1b[0m"},
      {"the cursor placed only where it is not", [](VtCells& vt) {
         vt.write_run(2, 0, u"ab", 0);
         vt.move_cursor(2, 2);
         vt.move_cursor(20, 9);
       },
       "\x1b[3;1Hab\x1b[21;10H"},
      {"after a clear of the screen the cursor is placed again",
       [](VtCells& vt) {
         vt.move_cursor(0, 0);
         vt.clear_screen();
         vt.move_cursor(0, 0);
       },
       "\x1b[1;1H\x1b[2J\x1b[1;1H"},
      {"a row cleared in normal attributes", [](VtCells& vt) {
         vt.write_run(0, 0, u"X", CELL_REVERSE);
         // The reset precedes the erase, since a terminal may fill erased cells using the current
         // attributes.
         vt.clear_row_from(0, 1);
       },
       "\x1b[1;1H\x1b[7mX\x1b[0m\x1b[K"},
      {"at the right edge the cursor's place is not known", [](VtCells& vt) {
         // The two characters fill columns 78 and 79, the last of an 80-column row.
         vt.write_run(0, 78, u"ab", 0);
         vt.write_run(1, 0, u"c", 0);
       },
       "\x1b[1;79Hab\x1b[2;1Hc"},
      {"cursor, bell", [](VtCells& vt) {
         vt.show_cursor(false);
         vt.bell();
         vt.show_cursor(true);
       },
       "\x1b[?25l\a\x1b[?25h"},
      {"UTF-8", [](VtCells& vt) { vt.write_run(0, 0, u"╔é←", 0); }, "\x1b[1;1H╔é←"},
      {"ASCII look-alikes, '?' for what CP437 lacks", [](VtCells& vt) { vt.write_run(0, 0, u"╔═ä€", 0); },
       "\x1b[1;1H+=a?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRecordingTerminal terminal(c.utf8);
    VtCells vt(terminal);
    vt.begin_frame();
    c.frame(vt);
    vt.end_frame();
    ASSERT_EQ(terminal.writes.size(), 1u) << "one write per frame";
    EXPECT_EQ(terminal.writes[0], c.bytes);
    // Counts bytes, not characters: the UTF-8 case has 14, six for the placement and eight for its
    // three characters.
    EXPECT_EQ(vt.bytes_written(), c.bytes.size());
  }
}

TEST(VtCells, AnEmptyFrameWritesNothing) {
  WriteRecordingTerminal terminal(true);
  VtCells vt(terminal);
  vt.begin_frame();
  vt.end_frame();
  EXPECT_TRUE(terminal.writes.empty());
  EXPECT_EQ(vt.writes(), 0u);
}

}  // namespace
}  // namespace talveros
