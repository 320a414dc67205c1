// The modem-line shim, loaded into the test and called directly: what it answers for the named pty
// from the shared state, and that every other descriptor gets the system's own answers.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>

#include "modem_lines.h"
#include "testing/modem_line.h"
#include "testing/temp_dir.h"

namespace talveros {
namespace {

using IoctlFn = int (*)(int, unsigned long, ...);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using TcdrainFn = int (*)(int);

class Pty {
 public:
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  std::string path() const { return ttyname(slave); }
  int master = -1, slave = -1;
};

class ModemLinesShim : public ::testing::Test {
 protected:
  ModemLinesShim() : line(dir.file("modem")) {
    shim = dlopen(MODEM_SHIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(shim, nullptr) << dlerror();
    if (!shim) return;
    shim_ioctl = reinterpret_cast<IoctlFn>(dlsym(shim, "ioctl"));
    shim_write = reinterpret_cast<WriteFn>(dlsym(shim, "write"));
    shim_tcdrain = reinterpret_cast<TcdrainFn>(dlsym(shim, "tcdrain"));
    // Symlinked as a program would name it.
    EXPECT_EQ(symlink(named.path().c_str(), dir.file("COM1").c_str()), 0);
    preload.emplace(line, dir.file("COM1"));
  }
  ~ModemLinesShim() override {
    preload.reset();
    if (shim) dlclose(shim);
  }
  void write_state(const fenk::SharedModemLines& s) {
    std::ofstream f(line.state_file(), std::ios::binary | std::ios::in | std::ios::out);
    f.write(reinterpret_cast<const char*>(&s), sizeof s);
  }
  fenk::SharedModemLines read_state() {
    fenk::SharedModemLines s{};
    std::ifstream f(line.state_file(), std::ios::binary);
    f.read(reinterpret_cast<char*>(&s), sizeof s);
    return s;
  }
  int modem_bits(int fd) {
    int bits = 0;
    return shim_ioctl(fd, TIOCMGET, &bits) == 0 ? bits : -1;
  }

  testing::TempDir dir;
  testing::ModemLine line;
  Pty named, other;
  void* shim = nullptr;
  IoctlFn shim_ioctl = nullptr;
  WriteFn shim_write = nullptr;
  TcdrainFn shim_tcdrain = nullptr;
  std::optional<testing::ModemLine::Preload> preload;
};

TEST_F(ModemLinesShim, TheNamedPtyHasCtsFromTheStateAndDtrRtsForTheFenk) {
  ASSERT_NE(shim_ioctl, nullptr);
  // Before anyone set them the lines are on, as after an open on Linux; CTS is on.
  EXPECT_EQ(modem_bits(named.slave), TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR);
  EXPECT_EQ(line.pc_dtr_rts(), std::nullopt);

  int both = TIOCM_DTR | TIOCM_RTS;
  ASSERT_EQ(shim_ioctl(named.slave, TIOCMBIC, &both), 0);
  EXPECT_EQ(line.pc_dtr_rts(), false);
  EXPECT_EQ(modem_bits(named.slave) & both, 0);
  int dtr = TIOCM_DTR;
  ASSERT_EQ(shim_ioctl(named.slave, TIOCMBIS, &dtr), 0);
  EXPECT_EQ(modem_bits(named.slave) & both, TIOCM_DTR);
  EXPECT_EQ(line.pc_dtr_rts(), false);  // the FENK needs both
  ASSERT_EQ(shim_ioctl(named.slave, TIOCMSET, &both), 0);
  EXPECT_EQ(line.pc_dtr_rts(), true);

  fenk::SharedModemLines s = read_state();
  s.cts_off = 1;
  write_state(s);
  EXPECT_EQ(modem_bits(named.slave) & TIOCM_CTS, 0);
  s.cts_off = 0;
  write_state(s);
  EXPECT_EQ(modem_bits(named.slave) & TIOCM_CTS, TIOCM_CTS);

  // Any other descriptor gets the system's answer: a pty has no modem lines.
  int bits = 0;
  errno = 0;
  EXPECT_EQ(shim_ioctl(other.slave, TIOCMGET, &bits), -1);
  EXPECT_NE(errno, 0);
  // Other requests of the named pty reach the system too.
  winsize ws{};
  EXPECT_EQ(shim_ioctl(named.slave, TIOCGWINSZ, &ws), 0);
}

TEST_F(ModemLinesShim, TheOutputQueueIsWhatTheFenkHasNotReadAndDrainWaitsForIt) {
  ASSERT_NE(shim_write, nullptr);
  ASSERT_EQ(shim_write(named.slave, "S\r", 2), 2);
  ASSERT_EQ(shim_write(other.slave, "xyz", 3), 3);  // not counted
  int queued = -1;
  ASSERT_EQ(shim_ioctl(named.slave, TIOCOUTQ, &queued), 0);
  EXPECT_EQ(queued, 2);
  EXPECT_EQ(line.queued_output(), 2);

  fenk::SharedModemLines s = read_state();
  s.taken = s.written;  // fenk-sim has read it
  write_state(s);
  ASSERT_EQ(shim_ioctl(named.slave, TIOCOUTQ, &queued), 0);
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(shim_tcdrain(named.slave), 0);
  EXPECT_EQ(shim_tcdrain(other.slave), 0);

  // Output that the far end does not read: the drain ends once nothing has been read for the
  // stall time, and at once when the far end is gone.
  ASSERT_EQ(shim_write(named.slave, "O\r", 2), 2);
  setenv("TALVEROS_MODEM_DRAIN_STALL_MS", "30", 1);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(shim_tcdrain(named.slave), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
  unsetenv("TALVEROS_MODEM_DRAIN_STALL_MS");
  ASSERT_EQ(shim_write(named.slave, "R\r", 2), 2);
  close(named.master);
  named.master = -1;
  errno = 0;
  EXPECT_EQ(shim_tcdrain(named.slave), -1);
  EXPECT_EQ(errno, EIO);
}

}  // namespace
}  // namespace talveros
