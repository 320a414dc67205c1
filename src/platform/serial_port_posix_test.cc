// The POSIX serial port on a pty linked as COM1 in a temporary directory (never the machine's own
// /dev/ttyS*): naming, exclusive use, the byte stream, and a device that goes away.
#include "platform/serial_port_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "io/break_reason.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

class RecordingSink : public ReceiveSink {
 public:
  void take(uint8_t b) override { got.push_back(static_cast<char>(b)); }
  size_t room() const override { return 1023; }
  std::string got;
};

class PosixPort : public ::testing::Test {
 protected:
  PosixPort() {
    int slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    slave_path = ttyname(slave);
    close(slave);
    EXPECT_EQ(symlink(slave_path.c_str(), dir.file("COM1").c_str()), 0);
  }
  ~PosixPort() override {
    if (master >= 0) close(master);
  }
  std::unique_ptr<SerialPort> open_com1(std::string* reason = nullptr) {
    std::string r;
    auto port = PosixSerialOpener().open(1, reason ? reason : &r);
    return port;
  }

  testing::TempDir dir;
  int master = -1;
  std::string slave_path;
};

TEST_F(PosixPort, NamesResolveToTheEntryInTheWorkingDirectory) {
  EXPECT_EQ(serial_port_path(1), "COM1");
  EXPECT_EQ(serial_port_path(2), "/dev/ttyS1");  // only named, never opened here
  // A device named for the run comes before the entry; the other port keeps the usual rule.
  const PortNames com1_named{"/dev/ttyUSB0", ""}, com2_named{"", "/dev/serial/by-id/usb-x"};
  EXPECT_EQ(serial_port_path(1, com1_named), "/dev/ttyUSB0");
  EXPECT_EQ(serial_port_path(2, com1_named), "/dev/ttyS1");
  EXPECT_EQ(serial_port_path(1, com2_named), "COM1");
  EXPECT_EQ(serial_port_path(2, com2_named), "/dev/serial/by-id/usb-x");
  EXPECT_EQ(console_device_names("ttyS0                -W- (EC p a)    4:64\ntty0 -WU (E  p  )    4:1\n"),
            (std::vector<std::string>{"ttyS0", "tty0"}));
  const int speeds[][2] = {{300, 300}, {9600, 9600}, {19200, 19200}, {14400, 19200}, {0, 19200}, {-1, 19200}};
  for (auto& s : speeds) EXPECT_EQ(serial_speed_for(s[0]), s[1]) << s[0];
}

// The port hands received bytes over as they came, bit 7 included: the link clears it, and its
// trace shows both.
TEST_F(PosixPort, APtyCarriesBytesBothWaysAsTheyAreAndCtsAlwaysOn) {
  auto port = open_com1();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->configure(19200));
  ASSERT_TRUE(port->configure(9600));  // again: every exchange sets the line up afresh
  ASSERT_TRUE(port->configure(9600));
  EXPECT_TRUE(port->cts_always_on());
  EXPECT_TRUE(port->cts());
  port->set_dtr_rts(true);  // no modem lines: accepted and ignored
  const uint8_t out[] = {'S', '\r'};
  ASSERT_EQ(port->write(out, 2, Millis(100)), PortWrite::WRITTEN);
  char buf[8] = {};
  EXPECT_EQ(read(master, buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), "S\r");

  EXPECT_EQ(port->wait(Millis(5), true, nullptr), PortWait::TIMED_OUT);
  ASSERT_EQ(write(master, "S0\xAA", 3), 3);
  EXPECT_EQ(port->wait(Millis(1000), true, nullptr), PortWait::READY);
  RecordingSink sink;
  EXPECT_TRUE(port->receive(sink));
  EXPECT_EQ(sink.got, "S0\xAA");
  EXPECT_TRUE(port->receive(sink));  // nothing more there is not a hang-up
  EXPECT_EQ(sink.got, "S0\xAA");
}

// A wake source that counts how often it is asked; with a descriptor, the wait polls that.
class CountingWake final : public WakeSource {
 public:
  explicit CountingWake(int fd) : fd_(fd) {}
  bool signalled() override {
    ++asked;
    return answer;
  }
  std::optional<NativeWaitHandle> native_wait_handle() const override {
    if (fd_ < 0) return std::nullopt;
    return NativeWaitHandle{fd_};
  }
  int asked = 0;
  bool answer = false;

 private:
  int fd_;
};

// The wait blocks on a wake source's descriptor beside the port's own and wakes when it is
// readable, without asking it between slices; one without a descriptor is asked in slices.
TEST_F(PosixPort, AWakeSourceWithADescriptorIsPolledNotAsked) {
  auto port = open_com1();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->configure(19200));
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  CountingWake polled(keys[0]);
  EXPECT_EQ(port->wait(Millis(100), true, &polled), PortWait::TIMED_OUT);
  EXPECT_EQ(polled.asked, 0);
  ASSERT_EQ(write(keys[1], "k", 1), 1);
  EXPECT_EQ(port->wait(Millis(5000), true, &polled), PortWait::WOKEN);
  EXPECT_EQ(polled.asked, 0);
  close(keys[0]);
  close(keys[1]);

  CountingWake asked(-1);
  EXPECT_EQ(port->wait(Millis(100), true, &asked), PortWait::TIMED_OUT);
  EXPECT_GE(asked.asked, 1);
  asked.answer = true;
  EXPECT_EQ(port->wait(Millis(5000), true, &asked), PortWait::WOKEN);
}

TEST_F(PosixPort, ASecondOpenIsRefusedAsBusyAndAMissingDeviceNamesItsTarget) {
  auto port = open_com1();
  ASSERT_NE(port, nullptr);
  std::string reason;
  EXPECT_EQ(open_com1(&reason), nullptr);
  EXPECT_EQ(reason, "COM1 wird von einem anderen Programm benutzt");
  port.reset();
  EXPECT_NE(open_com1(), nullptr);  // the lock went with the descriptor

  const struct {
    std::string target;
    std::string reason;
  } cases[] = {
      {"/nonexistent/ttyUSB7", "COM1 nicht gefunden (/nonexistent/ttyUSB7)"},
      {"/dev/null", "COM1 ist keine Schnittstelle (/dev/null)"},
      {"/nonexistent/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234567-if00-port0",
       "COM1 nicht gefunden (..._A1234567-if00-port0)"},
  };
  for (const auto& c : cases) {
    unlink(dir.file("COM1").c_str());
    ASSERT_EQ(symlink(c.target.c_str(), dir.file("COM1").c_str()), 0);
    EXPECT_EQ(open_com1(&reason), nullptr);
    EXPECT_EQ(reason, c.reason);
    EXPECT_LE(reason.size(), BREAK_REASON_WIDTH);
  }
  // Another path for COM1 given to the opener replaces the entry in the working directory.
  EXPECT_EQ(PosixSerialOpener({"/nonexistent/ttyACM0", ""}).open(1, &reason), nullptr);
  EXPECT_EQ(reason, "COM1 nicht gefunden (/nonexistent/ttyACM0)");
  EXPECT_NE(PosixSerialOpener({slave_path, ""}).open(1, &reason), nullptr);
}

TEST_F(PosixPort, ANamedDeviceIsOpenedInsteadOfTheEntry) {
  int named_master = -1, named_slave = -1;
  ASSERT_EQ(openpty(&named_master, &named_slave, nullptr, nullptr, nullptr), 0);
  std::string named = ttyname(named_slave);
  close(named_slave);
  auto opener = make_serial_opener({named, ""});
  std::string reason;
  auto port = opener->open(1, &reason);
  ASSERT_NE(port, nullptr) << reason;
  EXPECT_EQ(port->name(), named);
  ASSERT_TRUE(port->configure(19200));
  const uint8_t out[] = {'X', '\r'};
  ASSERT_EQ(port->write(out, 2, Millis(100)), PortWrite::WRITTEN);
  char buf[8] = {};
  EXPECT_EQ(read(named_master, buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), "X\r");
  EXPECT_NE(open_com1(), nullptr);  // the COM1 entry's pty was left alone
  close(named_master);
}

TEST_F(PosixPort, ADeviceThatGoesAwayIsBrokenNotAHang) {
  auto port = open_com1();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->configure(19200));
  close(master);
  master = -1;
  PortWait w = port->wait(Millis(1000), true, nullptr);
  RecordingSink sink;
  EXPECT_TRUE(w == PortWait::BROKEN || !port->receive(sink));
  const uint8_t b = 'X';
  EXPECT_NE(port->write(&b, 1, Millis(50)), PortWrite::WRITTEN);
  // Set up afresh it fails as a device that is gone, not as one that refuses the settings.
  EXPECT_FALSE(port->configure(19200));
  EXPECT_TRUE(port->gone());
}

TEST_F(PosixPort, APortInUseIsNotGone) {
  auto port = open_com1();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->configure(19200));
  EXPECT_FALSE(port->gone());
}

}  // namespace
}  // namespace talveros
