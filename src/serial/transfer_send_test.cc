// The buffer send on the wire: the exact byte stream, DTR/RTS around each line end, and the three
// ways it ends (done, a key or a missing CTS, the FENK speaking up).
#include "serial/transfer_send.h"
#include "transfer/transfer_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "model/app_state.h"
#include "serial/uart.h"
#include "testing/in_memory_serial.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

// Logs every byte the PC sends together with the DTR/RTS state it was sent under ('1' on, '0'
// off); after the given number of line feeds it speaks up once.
class WireLog : public SerialPeer {
 public:
  explicit WireLog(InMemorySerialDevice& line) : line_(line) { line_.attach(this); }
  ~WireLog() override { line_.attach(nullptr); }
  void on_byte(uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    dtr.push_back(line_.dtr_rts() ? '1' : '0');
    if (byte == '\n' && ++line_feeds == interrupt_after) line_.send_to_pc("!");
  }
  std::string bytes, dtr;
  int line_feeds = 0;
  int interrupt_after = -1;

 private:
  InMemorySerialDevice& line_;
};

class TransferSend : public testing::ScreenTest {
 protected:
  TransferSend() : use(line), wire(line) {
    start();
    for (int32_t a = 0; a < pc_buffer.size(); ++a) pc_buffer.write(a, static_cast<uint8_t>(a));
  }
  void send(int32_t device_start, int32_t start, int32_t end) {
    p.xfer_dev_start = device_start;
    p.xfer_send_start = start;
    p.xfer_send_end = end;
    run_transfer_send(p);
  }
  // The hex pairs of buffer bytes start..start+n-1.
  static std::string pairs(int32_t start, int n) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < n; ++i) {
      uint8_t b = static_cast<uint8_t>(start + i);
      s += hex[b >> 4];
      s += hex[b & 15];
    }
    return s;
  }

  InMemorySerialDevice line;
  InstalledSerialOpener use;
  WireLog wire;
};

TEST_F(TransferSend, ByteStreamsMatchTheRecordLayout) {
  const struct {
    int32_t device_start, start, end;
    std::string stream;
  } cases[] = {
      // One byte: one record, its line end, the end record without a line end.
      {0x00000, 0x42, 0x42, ":0100000042BD\r\n:00000001FF"},
      // Device address 00005: a first record of 11 bytes, then one from 00010 on.
      {0x00005, 0x00, 0x11,
       ":0B000500" + pairs(0, 11) + "B9\r\n:07001000" + pairs(11, 7) + "87\r\n:00000001FF"},
      // Into the second 64 KiB: the segment record runs straight into the data record.
      {0x12340, 0x100, 0x10F, ":020000021000EC:10234000" + pairs(0x100, 16) + "15\r\n:00000001FF"},
  };
  for (const auto& c : cases) {
    wire.bytes.clear();
    send(c.device_start, c.start, c.end);
    EXPECT_EQ(wire.bytes, c.stream) << std::hex << c.device_start;
    EXPECT_EQ(message(), "Senden beendet.");
    EXPECT_EQ(line_state, LINE_OK);
  }
}

TEST_F(TransferSend, DeviceMaySendOnlyDuringEachLineEnd) {
  send(0xFFF8, 0, 0x17);  // 8 bytes, segment change, 16 bytes
  const std::string head1 = ":08FFF800" + pairs(0, 8) + "XX";
  ASSERT_EQ(wire.bytes.substr(0, 9), ":08FFF800");
  // Record bytes with DTR/RTS off, CR LF with them on; the end record follows with them on.
  std::string expected = std::string(head1.size(), '0') + "11" + std::string(15 + 9 + 32 + 2, '0') + "11" +
                         std::string(11, '1');
  EXPECT_EQ(wire.dtr, expected);
  EXPECT_EQ(wire.bytes.substr(head1.size() + 2, 24), ":020000021000EC:10000000");
  // Left with DTR/RTS on after the send.
  EXPECT_TRUE(line.dtr_rts());
}

TEST_F(TransferSend, ProgressShowsTheNextBufferAddressFromThe17thRecordOn) {
  send(0, 0, 16 * 16 - 1);  // 16 records: no progress
  EXPECT_EQ(term().take_output().find("\x1b[21;20H"), std::string::npos);
  send(0, 0, 17 * 16 - 1);
  std::string out = term().take_output();
  EXPECT_NE(out.find("\x1b[21;20H00110"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[21;20H00100"), std::string::npos);
}

TEST_F(TransferSend, FenkDataDuringTheSendEndsItWithoutEndRecord) {
  wire.interrupt_after = 2;
  send(0, 0, 0x4F);  // 5 records
  EXPECT_EQ(wire.line_feeds, 2);
  EXPECT_EQ(wire.bytes.find(":00000001FF"), std::string::npos);
  EXPECT_EQ(message(), "Senden abgebrochen, (FENK-Interrupt oder -Fehler) !");
  EXPECT_EQ(line_state, LINE_FAULT);
}

TEST_F(TransferSend, KeyAtALineEndOrMissingCtsEndsWithTheEndRecord) {
  term().type_ahead("x");
  send(0, 0, 0x4F);
  EXPECT_EQ(wire.line_feeds, 1);
  EXPECT_EQ(wire.bytes, ":10000000" + pairs(0, 16) + "78\r\n:00000001FF");
  EXPECT_EQ(message(), "Taste gedrueckt, Senden abgebrochen.");
  EXPECT_EQ(line_state, LINE_OK);  // the menu stays

  // CTS never comes: the first byte waits out the limit, the rest of the record, its line end
  // and the end record go out without waiting.
  wire.bytes.clear();
  line.set_cts(false);
  send(0, 0, 0x4F);
  EXPECT_EQ(wire.bytes, ":10000000" + pairs(0, 16) + "78\r\n:00000001FF");
  EXPECT_EQ(message(), "Taste gedrueckt, Senden abgebrochen.");
  EXPECT_EQ(line_state, LINE_OK);
}

// Over a pty a FENK that takes no data (its reader stopped, standing for CTS held low) is the CTS
// time-out: after a second without room the rest goes out as far as the port takes it, the
// message is the one for a missing CTS, the menu stays and the port stays open.
TEST_F(TransferSend, APtyThatTakesNoDataIsTheCtsTimeOutNotALostDevice) {
  line.behave_as_pty(64);
  line.set_cts(false);
  auto t0 = line.now();
  send(0, 0, 0x4F);
  EXPECT_EQ(message(), "Taste gedrueckt, Senden abgebrochen.");
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_TRUE(serial_link().is_open());
  // The first record went into the pty's buffer, the second as far as the buffer took it.
  EXPECT_EQ(line.sent_by_pc(), (":10000000" + pairs(0, 16) + "78\r\n:10001000" + pairs(16, 16)).substr(0, 64));
  // One CTS limit, not one for every byte still to go.
  EXPECT_GE(line.now() - t0, CTS_WAIT_LIMIT);
  EXPECT_LT(line.now() - t0, 2 * CTS_WAIT_LIMIT);
}

// What a pty did not take when the CTS limit passed is not lost: the rest of the cut record, its
// line end and the end record go out first once the FENK takes data again, so that the next
// command starts on a line of its own. An exchange that finds them still stuck sends nothing.
TEST_F(TransferSend, TheRestOfARecordCutByTheCtsLimitGoesOutBeforeTheNextCommand) {
  const std::string records = ":10000000" + pairs(0, 16) + "78\r\n:10001000" + pairs(16, 16) + "68\r\n";
  auto command = [&](const char* text) {
    uart_select_port(p);
    uart_init(p);
    line_state = LINE_OK;
    send_staged(stage_text("%s", text));
    uart_drain();
  };
  line.behave_as_pty(64);
  line.set_cts(false);
  send(0, 0, 0x4F);
  EXPECT_EQ(message(), "Taste gedrueckt, Senden abgebrochen.");
  EXPECT_EQ(line.sent_by_pc(), records.substr(0, 64));
  EXPECT_EQ(serial_link().unsent(), records.size() - 64 + 11);

  command("S\r");  // the FENK still takes nothing
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(line.sent_by_pc(), records.substr(0, 64));

  line.set_cts(true);
  command("R1,0,0,0\r");
  EXPECT_EQ(line_state, LINE_OK);
  line.advance(Millis(100));  // the far end empties the pty
  EXPECT_EQ(line.sent_by_pc(), records + ":00000001FF" + "R1,0,0,0\r");
  EXPECT_EQ(serial_link().unsent(), 0u);
}

// Where the rest can never go out (the device is gone), nothing else goes out either; a device
// plugged in again starts afresh.
TEST_F(TransferSend, TheRestOfACutRecordGoesWithADeviceThatIsGone) {
  line.behave_as_pty(64);
  line.set_cts(false);
  send(0, 0, 0x4F);
  const std::string cut = line.sent_by_pc();
  line.unplug();
  uart_select_port(p);
  uart_init(p);
  line_state = LINE_OK;
  send_staged(stage_text("R1,0,0,0\r"));
  EXPECT_EQ(line_state, LINE_BREAK);
  EXPECT_EQ(take_line_break_detail(), "Verbindung zum FENK getrennt (in-memory line)");
  EXPECT_EQ(line.sent_by_pc(), cut);

  line.plug_in();
  line.set_cts(true);
  uart_init(p);
  line_state = LINE_OK;
  send_staged(stage_text("R1,0,0,0\r"));
  EXPECT_EQ(line_state, LINE_OK);
  line.advance(Millis(100));
  EXPECT_EQ(line.sent_by_pc(), cut + "R1,0,0,0\r");
}

TEST_F(TransferSend, NeverReadsBeyondTheBuffer) {
  // A settings file of a larger buffer: the send stops at the buffer's last byte.
  int32_t last = pc_buffer.size() - 1;
  send(0, last, last + 0x100);
  EXPECT_EQ(wire.bytes, ":01000000FF00\r\n:00000001FF");
}

}  // namespace
}  // namespace talveros
