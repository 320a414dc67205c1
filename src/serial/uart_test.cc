// The receive ring, its flow control and the timed, keyed and marked byte operations, on the
// in-memory line (virtual clock: every time-out here costs no real time).
#include "serial/uart.h"

#include <gtest/gtest.h>

#include "model/app_state.h"
#include "testing/fresh_state.h"
#include "testing/in_memory_serial.h"
#include "testing/test_keys.h"

namespace talveros {
namespace {

class Uart : public ::testing::Test {
 protected:
  Uart() : use(line) {
    set_defaults(p);
    testing::start_from_fresh_state();
    serial_link().use_keys(&keys);
  }
  ~Uart() override { serial_link().use_keys(nullptr); }

  void install() {
    uart_select_port(p);
    uart_init(p);
    rx_install(p);
  }
  static std::string numbered(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(i % 96 + 32));
    return s;
  }

  ParamBlock p{};
  InMemorySerialDevice line;
  InstalledSerialOpener use;
  testing::TestKeys keys;
};

// Keys typed while the PC talks to the FENK were typed while it was busy: every exchange starts by
// telling the standing key watch so, and the console then throws them away at its next key wait.
TEST_F(Uart, EveryExchangeMarksTheKeysBusy) {
  install();
  EXPECT_EQ(keys.busy_marks, 1);
  rx_remove(p);
  uart_init(p);
  EXPECT_EQ(keys.busy_marks, 2);
}

TEST_F(Uart, FlowStopsAtThe993rdUnreadByteAndResumesAt123) {
  std::string data = numbered(1500);
  line.send_to_pc(data);
  install();
  EXPECT_TRUE(line.dtr_rts());

  std::string got;
  got.push_back(static_cast<char>(read_byte_timed()));
  // The device was stopped by the 993rd byte; 992 are left unread after the first take.
  EXPECT_FALSE(line.dtr_rts());
  EXPECT_EQ(rx_ring.rx_stopped, -1);
  EXPECT_EQ(line.queued_for_pc(), 1500u - 993u);
  EXPECT_EQ(rx_unread(), 992);

  int unread_at_resume = -1;
  while (got.size() < data.size() && line_state == LINE_OK) {
    int before = rx_unread();
    got.push_back(static_cast<char>(read_byte_timed()));
    if (unread_at_resume < 0 && line.dtr_rts()) unread_at_resume = before;
  }
  EXPECT_EQ(unread_at_resume, 123);
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(got, data);  // nothing lost, in order
}

TEST_F(Uart, ADeviceIgnoringTheStopFillsThe1023SlotsAndLosesTheRest) {
  std::string data = numbered(1100);
  line.send_to_pc_ignoring_flow(data);
  install();
  EXPECT_EQ(rx_unread(), 1023);
  EXPECT_FALSE(line.dtr_rts());
  std::string got;
  for (int i = 0; i < 1023; ++i) got.push_back(static_cast<char>(read_byte_timed()));
  EXPECT_EQ(got, data.substr(0, 1023));
  EXPECT_EQ(line_state, LINE_OK);
  read_byte_timed();
  EXPECT_EQ(line_state, LINE_BREAK);
}

TEST_F(Uart, BytesArriveWithBit7ClearedAndNothingIsTakenBeforeInstall) {
  line.send_to_pc("\xC1\xE4Z");
  uart_select_port(p);
  uart_init(p);
  EXPECT_FALSE(line.dtr_rts());  // between exchanges the FENK may not send
  rx_install(p);
  EXPECT_EQ(read_byte_timed(), 'A');
  EXPECT_EQ(read_byte_timed(), 'd');
  EXPECT_EQ(read_byte_timed(), 'Z');
  rx_remove(p);
  EXPECT_FALSE(line.dtr_rts());
}

// A stream that comes at the line rate (a pty with a paced FENK behind it) is taken a few
// milliseconds at a time, not with one wake-up for every character, and nothing of it is late.
TEST_F(Uart, AStreamAtTheLineRateIsTakenInPiecesNotCharacterByCharacter) {
  line.behave_as_pty(4096);
  install();
  std::string data = numbered(3000);
  line.send_to_pc(data);
  auto t0 = line.now();
  std::string got;
  while (got.size() < data.size() && line_state == LINE_OK) got.push_back(static_cast<char>(read_byte_timed()));
  EXPECT_EQ(got, data);
  // 3000 characters take 1406 ms on the line: one wake-up every few milliseconds at most.
  EXPECT_LT(line.waits(), 400);
  EXPECT_LT(line.now() - t0, std::chrono::nanoseconds(468750) * 3000 + Millis(25));  // late by one nap at most
}

// On a port that takes any amount at once the link paces its output itself: at the speed the
// port really runs at, which for a baud value outside the table is 19200, not the raw value.
TEST_F(Uart, OutputIsPacedAtTheSpeedThePortRunsAt) {
  const std::pair<int16_t, int> cases[] = {{14400, 19200}, {9600, 9600}, {0, 19200}, {-300, 19200}, {300, 300}};
  line.behave_as_pty(4096);
  for (auto [setting, runs_at] : cases) {
    SCOPED_TRACE(setting);
    p.baud_rate = setting;
    uart_select_port(p);
    uart_init(p);
    const int n = 96;
    auto t0 = line.now();
    send_staged_all(stage_text("%s", numbered(n).c_str()));
    uart_drain();
    auto line_time = std::chrono::nanoseconds(9'000'000'000LL / runs_at) * n;
    EXPECT_GE(line.now() - t0, line_time);
    EXPECT_LE(line.now() - t0, line_time + Millis(1));
  }
}

// Another port is another line with its own clock: what the link paced on the port before (output
// still on its way there) does not hold up the first bytes to the new one.
TEST_F(Uart, APortOpenedAnewStartsWithoutThePacingOfThePortBefore) {
  InMemorySerialDevice com2;
  struct TwoLines final : SerialOpener {
    InMemorySerialDevice& com1;
    InMemorySerialDevice& com2;
    TwoLines(InMemorySerialDevice& a, InMemorySerialDevice& b) : com1(a), com2(b) {}
    std::unique_ptr<SerialPort> open(int com_port, std::string*) override {
      return (com_port == 1 ? com1 : com2).open_port();
    }
  } two_lines(line, com2);
  serial_link().use_opener(&two_lines);
  line.behave_as_pty(4096);
  com2.behave_as_pty(4096);
  p.com_port = 1;
  p.baud_rate = 300;
  uart_select_port(p);
  uart_init(p);
  send_staged_all(stage_text("%s", numbered(96).c_str()));  // about 2.9 s of line time at 300 bit/s

  p.com_port = 2;
  p.baud_rate = 19200;
  uart_select_port(p);
  uart_init(p);
  auto t0 = com2.now();
  send_staged_all(stage_text("%s", "R"));
  uart_drain();
  EXPECT_EQ(com2.sent_by_pc(), "R");
  EXPECT_LE(com2.now() - t0, Millis(1));
  serial_link().use_opener(nullptr);
}

TEST_F(Uart, MarksSetLineStateOnlyForTheMarkedReader) {
  line.send_to_pc("!*!*");
  install();
  const struct {
    uint8_t (*read)();
    uint8_t want;
    int16_t state;
  } cases[] = {
      {read_byte_marked, '!', LINE_DEVICE_ABORT},
      {read_byte_marked, '*', LINE_END},
      {read_byte_timed, '!', LINE_OK},
      {read_byte_timed, '*', LINE_OK},
  };
  for (const auto& c : cases) {
    line_state = LINE_OK;
    EXPECT_EQ(c.read(), c.want);
    EXPECT_EQ(line_state, c.state) << c.want;
  }
}

TEST_F(Uart, ATimedReadGivesUpAfterTheReplyLimitWithDtrRtsOn) {
  install();
  auto t0 = line.now();
  read_byte_timed();
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_TRUE(line.dtr_rts());
  EXPECT_GE(line.now() - t0, REPLY_WAIT_LIMIT);
  EXPECT_LT(line.now() - t0, REPLY_WAIT_LIMIT + Millis(10));
  // With line_state already set, an empty ring ends the read at once.
  t0 = line.now();
  read_byte_timed();
  EXPECT_EQ(line.now(), t0);
}

TEST_F(Uart, ATimedSendWaitsForCtsUpToItsLimitAndStillSendsTheByte) {
  install();
  line.set_cts(false);
  auto t0 = line.now();
  send_staged_all(stage_text("A"));
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_GE(line.now() - t0, CTS_WAIT_LIMIT);
  EXPECT_EQ(line.sent_by_pc(), "A");
  // Once line_state is set, the next byte goes out without a look at CTS.
  t0 = line.now();
  send_staged_all(stage_text("B"));
  EXPECT_EQ(line.now(), t0);
  EXPECT_EQ(line.sent_by_pc(), "AB");
}

TEST_F(Uart, StagedSendsStopOrGoOnAfterACtsTimeOut) {
  install();
  line.set_cts(false);
  int n = stage_text("%s", "XYZ");
  send_staged(n);
  EXPECT_EQ(line.sent_by_pc(), "X");
  line_state = LINE_OK;
  line.clear_sent();
  send_staged_all(n);
  EXPECT_EQ(line.sent_by_pc(), "XYZ");
  EXPECT_EQ(line_state, LINE_BREAK);
}

TEST_F(Uart, AKeyEndsTheUnlimitedCtsWaitOfTheKeyedSend) {
  install();
  line.set_cts(false);
  keys.pending = {'k'};
  send_staged_keyed(stage_text("K"));
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(line.sent_by_pc(), "K");
  // With CTS on and no key the byte goes straight out.
  line_state = LINE_OK;
  keys.pending.clear();
  line.set_cts(true);
  send_staged_keyed(stage_text("L"));
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(line.sent_by_pc(), "KL");
}

TEST_F(Uart, ALostDeviceIsALineBreakWithItsReasonOnceAndIsReopenedNextTime) {
  install();
  line.unplug();
  read_byte_timed();
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_FALSE(serial_link().is_open());
  EXPECT_EQ(take_line_break_detail(), "Verbindung zum FENK getrennt (in-memory line)");
  EXPECT_EQ(take_line_break_detail(), "");

  line.plug_in();
  line_state = LINE_OK;
  int opens = line.opens();
  install();
  EXPECT_EQ(line.opens(), opens + 1);
  line.send_to_pc("x");
  EXPECT_EQ(read_byte_timed(), 'x');
}

// A device that vanished between two exchanges (its far end closed, the adapter pulled) cannot be
// set up: that is a lost connection, not a port that refuses the settings.
TEST_F(Uart, ADeviceGoneBeforeTheNextExchangeIsALostConnection) {
  install();
  rx_remove(p);
  line.unplug();
  uart_init(p);
  EXPECT_FALSE(serial_link().is_open());
  EXPECT_EQ(take_line_break_detail(), "Verbindung zum FENK getrennt (in-memory line)");
}

TEST_F(Uart, APortThatCannotBeOpenedFailsEverySendWithTheOpenersReason) {
  use.fail_with("COM1 wird von einem anderen Programm benutzt");
  uart_select_port(p);
  uart_init(p);
  line_state = LINE_OK;
  send_staged(stage_text("S"));
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(line.sent_by_pc(), "");
  EXPECT_EQ(take_line_break_detail(), "COM1 wird von einem anderen Programm benutzt");
}

TEST_F(Uart, ComPortOneMeansCom1AndAnythingElseCom2) {
  for (int com : {1, 2, 0, 3, -1}) {
    p.com_port = static_cast<int16_t>(com);
    uart_select_port(p);
    uart_init(p);
    EXPECT_EQ(use.last_com_port(), com == 1 ? 1 : 2) << com;
  }
}

}  // namespace
}  // namespace talveros
