// The fenk-sim program itself on its pty, driven the way a PC program drives it: the serial end
// opened through the COM1 link, the control commands typed on the simulator's standard input.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "testing/modem_line.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using testing::PtySession;
using namespace std::chrono_literals;

// The PC's end of the simulator's line: the pty behind the COM1 link, raw and non-blocking.
class PcEnd {
 public:
  explicit PcEnd(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios t;
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }
  ~PcEnd() {
    if (fd_ >= 0) close(fd_);
  }
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Writes as much of bytes as the line takes right now.
  size_t write_some(const std::string& bytes) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Whether the line takes more output within wait.
  bool writable_within(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLOUT, 0};
    return poll(&p, 1, static_cast<int>(wait.count())) == 1 && (p.revents & POLLOUT);
  }
  // Everything the simulator sends until text has come or wait is over.
  std::string read_until(const std::string& text, std::chrono::milliseconds wait) {
    auto end = std::chrono::steady_clock::now() + wait;
    while (received_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) != 1) continue;
      char buf[512];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) received_.append(buf, static_cast<size_t>(n));
    }
    return received_;
  }

 private:
  int fd_ = -1;
  std::string received_;
};

// With CTS held low the simulator takes nothing: what the PC writes backs up until the line
// takes no more, and nothing of it is seen as a command. With CTS high again it all arrives.
TEST(FenkSimE2E, CtsOffStopsTheFenkTakingDataAndCtsOnDeliversWhatWaited) {
  testing::TempDir dir;
  PtySession sim(FENK_SIM_BINARY, {"--link", "COM1", "--log", "fenk.log"}, dir.path());
  ASSERT_TRUE(sim.wait_for_text("bereit")) << sim.screen().all();
  sim.send("cts off\r");
  ASSERT_TRUE(sim.wait_for_text("ok cts off")) << sim.screen().all();

  PcEnd pc(dir.file("COM1"));
  ASSERT_TRUE(pc.is_open());
  ASSERT_EQ(pc.write_some("S\r"), 2u);
  // Line feeds are no part of a command to the FENK: a filler that backs the line up harmlessly.
  const std::string filler(4096, '\n');
  size_t written = 0;
  while (written < (1u << 22)) {
    size_t n = pc.write_some(filler);
    if (n == 0 && !pc.writable_within(500ms)) break;
    written += n;
  }
  EXPECT_LT(written, 1u << 22) << "the line never filled up";
  EXPECT_FALSE(pc.writable_within(300ms)) << "the simulator took data while CTS was off";
  EXPECT_EQ(pc.read_until("S0*", 100ms), "");
  EXPECT_EQ(dir.read_file("fenk.log"), "");

  sim.send("cts on\r");
  ASSERT_TRUE(sim.wait_for_text("ok cts on")) << sim.screen().all();
  EXPECT_EQ(pc.read_until("S0*", 5s), "S0*");
  EXPECT_TRUE(pc.writable_within(5s));
  ASSERT_EQ(pc.write_some("O\r"), 2u);
  EXPECT_EQ(pc.read_until("O0*", 5s), "S0*O0*");
  EXPECT_EQ(dir.read_file("fenk.log"), "S\nO\n");
}

// With --modem-lines the line has real modem lines (the PC's end here goes through the modem-line
// shim, loaded into the test): the FENK's CTS is on the line, and the FENK sends nothing while the
// PC's DTR or RTS is off; what it has to say waits and comes once both are on.
TEST(FenkSimE2E, WithModemLinesCtsIsOnTheLineAndDtrRtsHoldTheFenksOutput) {
  testing::TempDir dir;
  testing::ModemLine line(dir.file("modem"));
  PtySession sim(FENK_SIM_BINARY, {"--link", "COM1", "--log", "fenk.log", "--modem-lines", line.state_file()},
                 dir.path());
  ASSERT_TRUE(sim.wait_for_text("bereit")) << sim.screen().all();
  testing::ModemLine::Preload env(line, dir.file("COM1"));
  void* shim = dlopen(MODEM_SHIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(shim, nullptr) << dlerror();
  auto modem_ioctl = reinterpret_cast<int (*)(int, unsigned long, ...)>(dlsym(shim, "ioctl"));
  ASSERT_NE(modem_ioctl, nullptr);
  PcEnd pc(dir.file("COM1"));
  ASSERT_TRUE(pc.is_open());
  auto set_lines = [&](unsigned long request, int bits) { ASSERT_EQ(modem_ioctl(pc.fd(), request, &bits), 0); };
  auto cts = [&] {
    int bits = 0;
    EXPECT_EQ(modem_ioctl(pc.fd(), TIOCMGET, &bits), 0);
    return (bits & TIOCM_CTS) != 0;
  };

  set_lines(TIOCMBIC, TIOCM_DTR | TIOCM_RTS);
  ASSERT_EQ(pc.write_some("S\r"), 2u);
  ASSERT_TRUE(sim.wait_for_text("angehalten (DTR/RTS aus)", 5s)) << sim.screen().all();
  EXPECT_EQ(dir.read_file("fenk.log"), "S\n");  // it takes the command, and keeps its answer
  set_lines(TIOCMBIS, TIOCM_DTR);
  EXPECT_EQ(pc.read_until("S0*", 300ms), "");
  set_lines(TIOCMBIS, TIOCM_RTS);
  EXPECT_EQ(pc.read_until("S0*", 5s), "S0*");
  EXPECT_TRUE(sim.wait_for_text("weiter (DTR/RTS an)", 5s)) << sim.screen().all();

  EXPECT_TRUE(cts());
  sim.send("cts off\r");
  ASSERT_TRUE(sim.wait_for_text("ok cts off")) << sim.screen().all();
  EXPECT_FALSE(cts());
  // What the PC sends regardless still reaches the FENK, as over a UART.
  ASSERT_EQ(pc.write_some("O\r"), 2u);
  EXPECT_EQ(pc.read_until("O0*", 5s), "S0*O0*");
  sim.send("cts off 200\r");
  ASSERT_TRUE(sim.wait_for_text("ok cts off 200")) << sim.screen().all();
  EXPECT_FALSE(cts());
  ASSERT_TRUE(sim.wait_for_text("CTS wieder an", 5s)) << sim.screen().all();
  EXPECT_TRUE(cts());
  dlclose(shim);
}

}  // namespace
}  // namespace talveros
