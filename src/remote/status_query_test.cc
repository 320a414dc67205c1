// The status query's dialogue and windows, and the painters of the chip status and the checksum,
// against a FENK that answers from a script (so that its replies can hold anything at all).
#include "remote/status_query.h"

#include <gtest/gtest.h>

#include <deque>

#include "model/app_state.h"
#include "testing/in_memory_serial.h"
#include "testing/screen_fixture.h"
#include "testing/scripted_fenk.h"

namespace talveros {
namespace {

using testing::ScriptedFenk;

// The 64 bytes of the status block with a chip name and an address range in their places.
std::string status_block(const std::string& chip_name, const std::string& start, const std::string& end) {
  std::string block(64, ' ');
  block.replace(32, 11, chip_name);  // response index 34
  block.replace(43, 5, start);       // index 45
  block.replace(59, 5, end);         // index 61
  return block;
}

class StatusQuery : public testing::ScreenTest {
 protected:
  StatusQuery() : use(line), fenk(line) { start(); }

  InMemorySerialDevice line;
  InstalledSerialOpener use;
  ScriptedFenk fenk;
};

TEST_F(StatusQuery, SendsTheLetterAndBothReadsAndLeavesTheSplitCapabilityAtIndex2) {
  fenk.replies = {"P0*", "Y:" + status_block("AM27C256", "00000", "07FFF") + "\r\n>", std::string("Y:\x01\r\n>")};
  status_query(p, 'P');
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(line.sent_by_pc(), "P\rY1,07248,07287\rY1,071C3,071C3\r");
  EXPECT_EQ(p.response[2], 1);
  EXPECT_EQ(std::string(p.response + 34, 11), "AM27C256   ");
  EXPECT_EQ(std::string(p.response + 61, 5), "07FFF");
  EXPECT_EQ(std::string(p.response + 66, 3), "\r\n>");
}

TEST_F(StatusQuery, StopsAtTheFirstStepThatTimesOut) {
  const struct {
    std::deque<std::string> replies;
    const char* sent;
  } cases[] = {
      {{}, "C\r"},
      {{"C0*"}, "C\rY1,07248,07287\r"},
      {{"C0*", "Y:" + std::string(64, ' ') + "\r\n>"}, "C\rY1,07248,07287\rY1,071C3,071C3\r"},
  };
  for (const auto& c : cases) {
    line.clear_sent();
    fenk.replies = c.replies;
    status_query(p, 'C');
    EXPECT_EQ(line_state, LINE_BREAK) << c.sent;
    EXPECT_EQ(line.sent_by_pc(), c.sent);
    line_state = LINE_OK;
  }
}

TEST_F(StatusQuery, ControlCharactersFromTheFenkArePaintedAsBlanks) {
  std::string hostile = "27C\x1b[2J\x07" "d  ";  // an erase-screen sequence and a bell in the name
  fenk.replies = {"C0*", "Y:" + status_block(hostile, "0\x1b" "c00", "07FFF") + "\r\n>", std::string("Y:\0\r\n>", 6)};
  status_query(p, 'C');
  ASSERT_EQ(line_state, LINE_OK);
  paint_chip_status(p);
  EXPECT_EQ(screen().text(23, 22, 11), "27C [2J µ  ");
  EXPECT_EQ(screen().text(24, 22, 13), "0 c00 - 07FFF");
  EXPECT_TRUE(screen().bold(23, 22));
  EXPECT_EQ(screen().bells(), 0);
  EXPECT_TRUE(screen().contains("TALVEROS EPROM-Datenstation"));  // the screen was not erased
}

TEST_F(StatusQuery, TheChecksumIsReadFromItsWindowAndShownInBoldAfterItsLabel) {
  const struct {
    int16_t notice;
    const char* reply;
    const char* shown;
  } cases[] = {
      {2, "Y:3A7F\r\n>", "Additive  Summe =  3A7F"},
      {3, "Y:d\x1b" "01\r\n>", "Zyklische Summe =  µ 01"},
  };
  for (const auto& c : cases) {
    line.clear_sent();
    fenk.replies = {c.reply};
    remote_notice = c.notice;
    fetch_checksum(p);
    EXPECT_EQ(line_state, LINE_OK);
    EXPECT_EQ(line.sent_by_pc(), "Y1,07284,07287\r");
    show_checksum(p);
    EXPECT_EQ(message(), c.shown);
    EXPECT_TRUE(screen().bold(21, 22));
    EXPECT_FALSE(screen().bold(21, 21));
  }
}

}  // namespace
}  // namespace talveros
