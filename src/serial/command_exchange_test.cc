// The command exchange against a scripted far end: what goes out, which window the answer fills,
// the 'd' mapping, time-outs and the parameter-line verdict.
#include "serial/command_exchange.h"

#include <gtest/gtest.h>

#include <deque>

#include "model/app_state.h"
#include "screen/screen.h"
#include "serial/uart.h"
#include "testing/in_memory_serial.h"
#include "testing/screen_fixture.h"
#include "testing/scripted_fenk.h"

namespace talveros {
namespace {

using testing::ScriptedFenk;

// Members are built in the order declared: line comes first because use and fenk are given it, and
// it goes last, after use has taken its opener out again.
class Exchange : public testing::ScreenTest {
 protected:
  Exchange() : use(line), fenk(line) { start(); }
  std::string response(int from, int to) { return std::string(p.response + from, p.response + to + 1); }

  InMemorySerialDevice line;
  InstalledSerialOpener use;
  ScriptedFenk fenk;
};

TEST_F(Exchange, ShortCommandSendsTextAndCrAndStoresThreeCharactersMappingD) {
  const struct {
    const char* command;
    const char* reply;
    const char* sent;
    // The split literal in the second row keeps the D out of the hex escape, which would otherwise
    // take it as a further digit.
    std::string stored;
  } cases[] = {
      {"S", "S0*", "S\r", "S0*"},
      {"R1,A,0,0", "dD!", "R1,A,0,0\r", "\xE6" "D!"},
      {"", "  d", "\r", "  \xE6"},
  };
  for (const auto& c : cases) {
    line.clear_sent();
    fenk.replies = {c.reply};
    set_field_text(p.command_line, c.command);
    exchange_short(p);
    EXPECT_EQ(line_state, LINE_OK) << c.command;
    EXPECT_EQ(line.sent_by_pc(), c.sent);
    EXPECT_EQ(response(0, 2), c.stored);
    EXPECT_FALSE(line.dtr_rts());  // between exchanges the FENK is held
  }
}

// The read for slot 1 times out, so the loop does not get to slot 2. What stands there is the 0
// from set_short_window; without it the old '!' would pass for this command's status.
TEST_F(Exchange, ATimeOutOnTheSecondCharacterLeavesTheStatusSlotCleared) {
  p.response[2] = '!';  // left from an earlier answer
  fenk.replies = {"S"};
  set_field_text(p.command_line, "S");
  exchange_short(p);
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(p.response[0], 'S');
  EXPECT_EQ(p.response[2], 0);
}

// With CTS off the send fails and exchange_command skips receive_reply: the 'q' stays and the
// three bytes are still queued.
TEST_F(Exchange, AFailedSendIsNotFollowedByAReceive) {
  line.set_cts(false);
  line.send_to_pc("abc");
  set_field_text(p.command_line, "S");
  p.response[0] = 'q';
  exchange_short(p);
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(line.sent_by_pc(), "S");  // the CR waits for CTS no more
  EXPECT_EQ(p.response[0], 'q');
  EXPECT_EQ(line.queued_for_pc(), 3u);
}

TEST_F(Exchange, AWindowReadFillsOnlyItsSlotsAndAWindowFromTheSettingsFileStaysInside) {
  // The dots mark untouched slots: the reply's seven characters fill 10 to 16, and slots 9 and 17
  // must still hold a dot.
  std::memset(p.response, '.', sizeof p.response);
  fenk.replies = {"Y:dX\r\n>"};
  set_field_text(p.command_line, "Y1,07248,07249");
  p.response_from = 10;
  p.response_to = 16;
  exchange_command(p);
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(response(9, 17), ".Y:\xE6X\r\n>.");

  fenk.replies = {std::string(100, 'z')};
  // window() cuts -5 to 0 and 500 to 69, so the first 70 of the 100 characters are stored.
  p.response_from = -5;
  p.response_to = 500;
  exchange_command(p);
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(response(0, 69), std::string(70, 'z'));
  EXPECT_EQ(p.response_from, -5);  // the record is not rewritten
}

// receive_reply_wait stores the bytes as they came, where receive_reply would turn the 'd' into
// MICRO_SIGN.
TEST_F(Exchange, TheWaitingReadKeepsDAndEndsOnlyWhenTheWindowIsFull) {
  fenk.replies = {"Xd*"};
  set_field_text(p.command_line, "X");
  exchange_short_wait(p);
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(response(0, 2), "Xd*");
  // A FENK that never answers does not hold the program forever.
  set_field_text(p.command_line, "X");
  exchange_short_wait(p);
  EXPECT_EQ(line_state, LINE_BREAK);
}

// The limit counts characters read, the mark included: 1023 'b' and the '*' make 1024 and still
// end well, while 1025 'c' reach the limit first and give LINE_BREAK. "N0" ends by the time-out
// instead.
TEST_F(Exchange, ReceiveUntilMarkStoresTheMarkAndCutsALongReplyAtTheArea) {
  const struct {
    std::string reply;
    std::string stored;  // response[0..n)
    int16_t state;
  } cases[] = {
      {"N0*", "N0*", LINE_OK},
      {"N   d     W!rest", "N   d     W!", LINE_OK},
      {std::string(80, 'a') + "*", std::string(70, 'a'), LINE_OK},
      {std::string(UNTIL_MARK_LIMIT - 1, 'b') + "*", std::string(70, 'b'), LINE_OK},
      // A FENK that talks on without a mark does not hold the program.
      {std::string(UNTIL_MARK_LIMIT + 1, 'c') + "*", std::string(70, 'c'), LINE_BREAK},
      {"N0", "N0", LINE_BREAK},
  };
  for (const auto& c : cases) {
    fenk.replies = {c.reply};
    set_field_text(p.command_line, "N");
    send_command(p);
    receive_until_mark(p);
    EXPECT_EQ(line_state, c.state) << c.reply;
    EXPECT_EQ(response(0, static_cast<int>(c.stored.size()) - 1), c.stored);
  }
}

// The range includes both ends and is cut to 0..31: 5 to 4 sends nothing yet still reads the
// verdict, and -3 to 40 sends all 32 slots, the case with a null sent.
TEST_F(Exchange, ParamLineSendsItsRangeAndLeavesARejectionInLineState) {
  std::memcpy(p.param_line, "C0,00000,00000,07FFF\r", 21);
  const struct {
    int from, to;
    const char* reply;
    const char* sent;
    int16_t state;
  } cases[] = {
      {0, 20, "C0*", "C0,00000,00000,07FFF\r", LINE_OK},
      {8, 20, "C0!", ",00000,07FFF\r", LINE_FAULT},
      {5, 4, "C0*", "", LINE_OK},
      {-3, 40, "C0*", nullptr, LINE_OK},
  };
  for (const auto& c : cases) {
    show_message("");
    line.clear_sent();
    fenk.replies = {c.reply};
    p.param_from = static_cast<int16_t>(c.from);
    p.param_to = static_cast<int16_t>(c.to);
    set_field_text(p.command_line, "S");
    // send_param_line uses the port this command chooses. The command's bytes are cleared and the
    // reply set again, so that the checks see the parameter line alone.
    send_command(p);
    fenk.replies = {c.reply};
    line.clear_sent();
    send_param_line(p);
    EXPECT_EQ(line_state, c.state) << c.from;
    if (c.sent) EXPECT_EQ(line.sent_by_pc(), c.sent);
    else EXPECT_EQ(line.sent_by_pc(), std::string(p.param_line, 32));
    EXPECT_EQ(message(), "");  // the menu that sent the line reports a refusal
  }
}

}  // namespace
}  // namespace talveros
