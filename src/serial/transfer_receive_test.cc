// The buffer receive from a scripted FENK: where the bytes go, the checksum flag, the end and
// break-off marks, the bytes beyond the buffer, and a FENK that falls silent.
#include "serial/transfer_receive.h"
#include "transfer/transfer_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "serial/uart.h"
#include "testing/in_memory_serial.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

// A record with its checksum, without line end; sum_delta spoils the checksum.
std::string record(int type, int address, std::vector<int> data, int sum_delta = 0) {
  char buf[24];
  int sum = static_cast<int>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string s = ":";
  std::snprintf(buf, sizeof buf, "%02X%04X%02X", static_cast<int>(data.size()), address, type);
  s += buf;
  for (int b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
    sum += b;
  }
  std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF) + sum_delta) & 0xFF);
  return s + buf;
}

const std::string END = ":00000001FF\r\n*";
const std::string NL = "\r\n";

class TransferReceive : public testing::ScreenTest {
 protected:
  TransferReceive() : use(line) {}
  void receive(const std::string& stream, int32_t buffer = 0x20000) {
    if (p.buffer_size != buffer) start(buffer);
    std::fill(pc_buffer.data(), pc_buffer.data() + pc_buffer.size(), 0x11);
    line.send_to_pc(stream);
    line_state = LINE_OK;
    run_transfer_receive(p);
  }
  std::vector<int> bytes(int32_t at, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(pc_buffer.read(at + i));
    return v;
  }

  InMemorySerialDevice line;
  InstalledSerialOpener use;
};

TEST_F(TransferReceive, StoresRecordsAtTheirAddressesUntilTheEndMark) {
  const struct {
    std::string stream;
    int32_t at;
    std::vector<int> expected;
  } cases[] = {
      {":03010000010203F6" + NL + END, 0x100, {1, 2, 3, 0x11}},
      // A segment record with its line end, and one running straight into the data record.
      {":020000021000EC" + NL + record(0, 0x10, {0x42}) + NL + END, 0x10010, {0x42}},
      {":020000021000EC" + record(0, 0x10, {0x42}) + NL + END, 0x10010, {0x42}},
      // A linear base (04) is honoured; start addresses (03, 05) change nothing.
      {record(4, 0, {0, 1}) + NL + record(0, 0x20, {0x42}) + NL + END, 0x10020, {0x42}},
      {record(3, 0, {0, 0, 0x10, 0}) + NL + record(5, 0, {0, 0, 0x10, 0}) + NL + record(0, 0, {0xAB}) + NL + END,
       0, {0xAB, 0x11}},
      // Text between records is skipped; an empty record ends like the end record.
      {"junk" + record(0, 0, {5, 6}) + "\n" + record(9, 0, {}) + NL + "*", 0, {5, 6}},
  };
  for (const auto& c : cases) {
    receive(c.stream);
    EXPECT_EQ(bytes(c.at, static_cast<int>(c.expected.size())), c.expected) << c.stream;
    EXPECT_EQ(message(), "Empfang beendet.") << c.stream;
    EXPECT_EQ(line_state, LINE_END);
    EXPECT_EQ(line.queued_for_pc(), 0u);
  }
}

TEST_F(TransferReceive, ChecksumErrorsMarksAndBadDigitsGiveTheirMessages) {
  const struct {
    std::string stream;
    const char* message;
    std::vector<int> at_zero;  // bytes from address 0
  } cases[] = {
      // A wrong checksum: stored, the next record too, reported at the end.
      {record(0, 0, {1, 2}, 1) + NL + record(0, 2, {3}) + NL + END, "Pruefsummenfehler !", {1, 2, 3}},
      // Lower-case digits: the receive stops at once.
      {":0200000001ab52" + NL + record(0, 2, {3}) + NL + END, "Empfang abgebrochen (FENK-Interrupt) !",
       {1, 0x11, 0x11}},
      // The end mark inside a record: done; the half-read pair is not stored.
      {":03000000010*", "Empfang beendet.", {1, 0x11, 0x11}},
      // The FENK's break-off.
      {record(0, 0, {1}) + NL + "!" + record(0, 1, {2}), "Empfang abgebrochen (FENK-Interrupt) !", {1, 0x11, 0x11}},
      // A record type no system writes.
      {record(7, 0, {1}) + NL + END, "Empfang abgebrochen (FENK-Interrupt) !", {0x11}},
  };
  for (const auto& c : cases) {
    receive(c.stream);
    EXPECT_EQ(message(), c.message) << c.stream;
    EXPECT_EQ(bytes(0, static_cast<int>(c.at_zero.size())), c.at_zero) << c.stream;
    EXPECT_NE(line_state, LINE_BREAK);
  }
}

TEST_F(TransferReceive, BytesBeyondTheBufferAreNotStoredAndTheLossIsReported) {
  // The FENK sends other addresses than asked for: 0FFFEH..10001H into a 64 KiB buffer, then a
  // record that fits again.
  receive(record(0, 0xFFFE, {1, 2}) + NL + ":020000021000EC" + NL + record(0, 0, {3, 4}) + NL +
              ":020000020000FC" + NL + record(0, 0x10, {5}) + NL + END,
          0x10000);
  EXPECT_EQ(bytes(0xFFFE, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(bytes(0, 1), (std::vector<int>{0x11}));
  EXPECT_EQ(bytes(0x10, 1), (std::vector<int>{5}));
  EXPECT_EQ(line.queued_for_pc(), 0u);  // read on to the end mark
  EXPECT_EQ(message(), "Empfangsadresse groesser als Puffer !");
}

TEST_F(TransferReceive, ProgressShowsTheRecordAddressFromThe17thRecordOn) {
  std::string stream;
  for (int r = 0; r < 17; ++r) stream += record(0, r * 16, std::vector<int>(16, r)) + NL;
  receive(stream + END);
  std::string out = term().take_output();
  EXPECT_NE(out.find("\x1b[21;20H00100"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[21;20H000F0"), std::string::npos);
  EXPECT_EQ(message(), "Empfang beendet.");
}

TEST_F(TransferReceive, AKeyEndsAReceiveOnlyOnceTheFenkIsSilent) {
  // The key was pressed while records were still coming: they are all taken first.
  term().type_ahead("x");
  receive(record(0, 0, {1, 2}) + NL);
  EXPECT_EQ(bytes(0, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(message(), "Taste gedrueckt, Empfang abgebrochen.");
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_GE(line.now() - SerialClock::time_point{}, std::chrono::hours(1) + REPLY_WAIT_LIMIT);

  // The key was taken (to tell it from ESC) and used up by the receive.
  EXPECT_FALSE(term().input_pending());

  // Without a key a FENK that has said nothing for half an hour counts as gone.
  receive(record(0, 0, {1}) + NL);
  EXPECT_EQ(line_state, LINE_BREAK);
}

// ESC gives up a receive while the records still stream in (the FENK talks on and on); other keys
// wait for the FENK to fall silent.
TEST_F(TransferReceive, EscapeEndsAReceiveWhileTheRecordsStillStream) {
  std::string stream;
  for (int r = 0; r < 20000; ++r) stream += record(0, (r * 16) & 0xFFFF, std::vector<int>(16, r & 0xFF)) + NL;
  term().type_ahead("\x1b");
  receive(stream);
  EXPECT_EQ(message(), "Taste gedrueckt, Empfang abgebrochen.");
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_GT(line.queued_for_pc(), stream.size() / 2);
  EXPECT_FALSE(term().input_pending());
  line.drop_queued_for_pc();
}

// The adapter is pulled while the PC waits for the next record: the wait reports data that can no
// longer be read. The receive ends as an interrupted connection, and the port it waited on, which
// the link has closed, is not touched again.
TEST_F(TransferReceive, ADeviceGoneDuringTheWaitEndsInALineBreak) {
  struct PulledAdapter : SerialPeer {
    explicit PulledAdapter(InMemorySerialDevice& l) : line(l) { line.attach(this); }
    ~PulledAdapter() override { line.attach(nullptr); }
    void on_byte(uint8_t) override {}
    void on_time(SerialClock::time_point) override {
      if (pulled) return;
      pulled = true;
      line.send_to_pc(record(0, 2, {3}));
      line.unplug();
    }
    InMemorySerialDevice& line;
    bool pulled = false;
  } adapter(line);
  receive(record(0, 0, {1, 2}) + NL);
  EXPECT_TRUE(adapter.pulled);
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(bytes(0, 3), (std::vector<int>{1, 2, 0x11}));
  EXPECT_FALSE(serial_link().is_open());
  line.plug_in();
}

}  // namespace
}  // namespace talveros
