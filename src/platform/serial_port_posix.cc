/*
 * Opens a serial port through the Linux tty driver and moves bytes over it without blocking longer
 * than the caller allows. make_serial_opener puts the driver's opener behind one that also takes
 * network names; DriverSerialOpener::open resolves the path, refuses consoles and terminals, locks
 * the device and hands its descriptor to a PosixSerialPort. That port is probed once for modem
 * lines, and the answer steers CTS, draining and the queue-limited write. The line format is set
 * only by configure, so it has to run before data is exchanged.
 */
#include "platform/serial_port_posix.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "io/break_reason.h"
#include "io/queue_limited_write.h"
#include "network/network_port.h"
#include "platform/fd_wait_posix.h"
#include "platform/fd_wake_posix.h"
#include "platform/net_connector.h"
#include "platform/serial_port_limits.h"
#include "platform/system_console_posix.h"

namespace talveros {
namespace {

// What an error of opening or locking the device says about the port.
PortOpenFailure open_failure(int err) {
  // Covers both ::open and flock, so EWOULDBLOCK here means that another holder has the lock.
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
    case ELOOP: return PortOpenFailure::NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return PortOpenFailure::NO_ACCESS;
    case EBUSY:
    case EWOULDBLOCK: return PortOpenFailure::IN_USE;
    case ENOTTY: return PortOpenFailure::NOT_A_PORT;
    default: return PortOpenFailure::OTHER;
  }
}

// Clamps to what poll takes: a negative time would mean waiting forever, so it becomes 0, and
// 3000000000 ms becomes INT_MAX instead of wrapping.
int poll_ms(Millis d) {
  auto ms = d.count();
  if (ms < 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

speed_t speed_constant(int speed) {
  switch (speed) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    default: return B19200;
  }
}


class PosixSerialPort final : public SerialPort, private DriverOutput {
 public:
  // The TIOCMGET probe has to come before set_dtr_rts, which does nothing while modem_lines_ is
  // false.
  PosixSerialPort(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    int lines = 0;
    modem_lines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
    set_dtr_rts(false);  // Linux raised them on open
    serial_struct ss;
    // Best effort: the driver's settings are read, one flag is added and they are written back, so
    // the others stay. A device without this ioctl is used as it is.
    if (ioctl(fd_, TIOCGSERIAL, &ss) == 0) {
      ss.flags |= ASYNC_LOW_LATENCY;
      ioctl(fd_, TIOCSSERIAL, &ss);
    }
  }
  ~PosixSerialPort() override {
    // The lock belongs to the open file description, so unlocking frees the port even if a
    // duplicate of the descriptor is still open.
    flock(fd_, LOCK_UN);
    close(fd_);
  }

  bool configure(int baud) override {
    termios t;
    bool done = tcgetattr(fd_, &t) == 0 && apply_line_format(t, baud);
    // Kept for gone(), which uses it to tell a vanished device from one that refuses the settings;
    // a later success clears it.
    configure_errno_ = done ? 0 : errno;
    return done;
  }

  bool gone() override {
    // A hung-up tty (the far end of a pty closed, a USB adapter pulled) fails every ioctl with
    // EIO and polls as hung up.
    if (configure_errno_ == EIO || configure_errno_ == ENXIO || configure_errno_ == ENODEV) return true;
    // No events are asked for, as poll reports a hang-up or a bad descriptor regardless; the time
    // of 0 makes this a mere look.
    pollfd pfd{fd_, 0, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLNVAL));
  }

  // Raw 7N1 at the speed into t and onto the port.
  bool apply_line_format(termios& t, int baud) {
    cfmakeraw(&t);
    // cfmakeraw has just set CS8, so the size bits must be cleared before CS7 goes in.
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | CRTSCTS);
    t.c_cflag |= CS7 | CLOCAL | CREAD;
    t.c_iflag = IGNPAR;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // With VMIN 1 a non-blocking read of an empty port fails with EAGAIN, so a read of 0 bytes
    // can only mean a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    speed_t s = speed_constant(serial_speed_for(baud));
    cfsetispeed(&t, s);
    cfsetospeed(&t, s);
    if (tcsetattr(fd_, TCSANOW, &t) == 0) return true;
    // A pty keeps CS8 whatever is asked, and the C library may then report that nothing could
    // be changed. Settings that differ only in the character size are what such a device can do.
    termios now;
    // errno is tested first because tcgetattr may overwrite it.
    if (errno != EINVAL || tcgetattr(fd_, &now) != 0) return false;
    // With CS7 asked and CS8 kept, the masked flags are equal and the port is accepted. On Linux
    // the speed is part of c_cflag, so a speed that was not taken still fails.
    return (now.c_cflag & ~CSIZE) == (t.c_cflag & ~CSIZE) && now.c_iflag == t.c_iflag &&
           now.c_lflag == t.c_lflag && now.c_oflag == t.c_oflag;
  }

  void set_dtr_rts(bool on) override {
    dtr_rts_ = on;
    if (!modem_lines_) return;
    int bits = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
  }
  bool dtr_rts() const override { return dtr_rts_; }

  bool cts() override {
    if (!modem_lines_) return true;
    int lines = 0;
    // A failed query counts as CTS on, like a device without the line; wait, receive or write
    // reports the lost device.
    if (ioctl(fd_, TIOCMGET, &lines) != 0) return true;
    return (lines & TIOCM_CTS) != 0;
  }
  bool cts_always_on() override { return !modem_lines_; }

  bool knows_output_queue() override { return modem_lines_; }

  PortWrite write(const uint8_t* data, size_t n, Millis limit, size_t* taken) override {
    return write_queue_limited(*this, modem_lines_, data, n, limit, taken);
  }

  void drain() override {
    if (modem_lines_) tcdrain(fd_);
  }
  void discard_input() override { tcflush(fd_, TCIFLUSH); }

  PortWait wait(Millis limit, bool for_data, WakeSource* wake) override {
    auto deadline = SerialClock::now() + limit;
    for (;;) {
      // Rounded up: with 0.4 ms left the wait gets 1 ms, where 0 would make the loop spin until
      // the deadline.
      auto left = std::chrono::ceil<Millis>(deadline - SerialClock::now());
      short revents = 0;
      switch (wait_fd(for_data ? fd_ : -1, POLLIN, wake, std::max(left, Millis(0)), &revents)) {
        case FdWait::WOKEN: return PortWait::WOKEN;
        case FdWait::TIMED_OUT: return PortWait::TIMED_OUT;
        case FdWait::FAILED: return PortWait::BROKEN;
        case FdWait::READY:
          // Tested before the hang-up bits, so bytes that arrived before the device went away are
          // still read.
          if (revents & POLLIN) return PortWait::READY;
          if (revents & (POLLERR | POLLHUP | POLLNVAL)) return PortWait::BROKEN;
          break;  // nothing to read yet: the rest of the time
      }
    }
  }

  bool receive(ReceiveSink& sink) override {
    size_t room = sink.room();
    // A read of 0 bytes would return 0 and pass for a hang-up below; unread bytes stay with the
    // driver.
    if (room == 0) return true;
    uint8_t buf[RECEIVE_CHUNK];
    if (room > sizeof buf) room = sizeof buf;
    for (;;) {
      ssize_t n = ::read(fd_, buf, room);
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) sink.take(buf[i]);  // as they came: the link clears bit 7
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      return false;  // 0 (hang-up) or EIO: the device is gone
    }
  }

  SerialClock::time_point now() override { return SerialClock::now(); }
  std::string name() const override { return name_; }

 private:
  QueueLook look_at_queue() override {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0) return {};
    return {static_cast<size_t>(queued), std::nullopt};
  }

  PortWrite hand_over(const uint8_t* data, size_t n, SerialClock::time_point deadline, size_t* moved) override {
    for (;;) {
      ssize_t w = ::write(fd_, data, n);
      if (w > 0) {
        *moved = static_cast<size_t>(w);
        return PortWrite::WRITTEN;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Rounded down, unlike in wait: less than 1 ms left counts as no time and ends in BLOCKED.
        auto left = std::chrono::duration_cast<Millis>(deadline - SerialClock::now());
        if (left.count() <= 0) return PortWrite::BLOCKED;
        pollfd pfd{fd_, POLLOUT, 0};
        int r = poll(&pfd, 1, poll_ms(left));
        if (r > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) return PortWrite::BROKEN;
        // *moved is untouched here, as nothing was written; poll's time-out and an interrupted
        // poll end here too.
        return PortWrite::WRITTEN;  // room, or another look
      }
      return PortWrite::BROKEN;
    }
  }

  int fd_;
  std::string name_;
  bool modem_lines_ = false;
  bool dtr_rts_ = false;
  int configure_errno_ = 0;  // why the last configure failed
};

}  // namespace

std::unique_ptr<SerialPort> DriverSerialOpener::open(int com_port, std::string* reason) {
  std::string path = serial_port_path(com_port, names_);
  std::string shown = path;
  char target[PATH_MAX];
  // Follows one link only, so messages and name() show /dev/ttyUSB0 for a COM1 linked to it. On a
  // path that is no link readlink fails and the path itself is shown.
  ssize_t len = readlink(path.c_str(), target, sizeof target - 1);
  if (len > 0) shown = std::string(target, static_cast<size_t>(len));
  auto fail = [&](PortOpenFailure why) -> std::unique_ptr<SerialPort> {
    if (reason) *reason = port_open_reason(why, com_port, shown);
    return nullptr;
  };
  struct stat st;
  // Checked before opening, since the open alone raises DTR and RTS. A failed stat passes as NONE,
  // so that ::open fails in turn and its errno gives the reason.
  switch (stat(path.c_str(), &st) == 0 ? port_refusal(st) : PortRefusal::NONE) {
    case PortRefusal::NONE: break;
    case PortRefusal::CONSOLE: return fail(PortOpenFailure::SYSTEM_CONSOLE);
    case PortRefusal::OWN_TERMINAL: return fail(PortOpenFailure::OWN_TERMINAL);
    case PortRefusal::PTY_MASTER: return fail(PortOpenFailure::NOT_A_PORT);
  }
  // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps the open
  // from waiting for a carrier.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(open_failure(errno));
  if (!isatty(fd)) {
    close(fd);
    return fail(PortOpenFailure::NOT_A_PORT);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // The reason is taken before close, which may change errno.
    PortOpenFailure why = errno == EWOULDBLOCK ? PortOpenFailure::IN_USE : open_failure(errno);
    close(fd);
    return fail(why);
  }
  // From here the port owns the descriptor and the lock.
  return std::make_unique<PosixSerialPort>(fd, shown);
}

std::unique_ptr<SerialOpener> make_serial_opener(PortNames names) {
  // A network port stands where a device name can: --com1 rfc2217://bench:4001, or the COM1
  // entry as a symlink whose text is such a name (ln -s rfc2217://bench:4001 COM1).
  auto name_of = [names](int com_port) -> std::string {
    if (!names.of(com_port).empty()) return names.of(com_port);
    char target[PATH_MAX];
    // readlink needs no existing target, so a link whose text is a network name can be read
    // although it leads nowhere.
    ssize_t len = readlink(com_port == 1 ? "COM1" : "COM2", target, sizeof target - 1);
    return len > 0 ? std::string(target, static_cast<size_t>(len)) : std::string();
  };
  return std::make_unique<PortOpener>(std::make_unique<DriverSerialOpener>(names), name_of, system_net_connector());
}

std::string serial_port_path(int com_port, const PortNames& names) {
  if (!names.of(com_port).empty()) return names.of(com_port);
  const char* entry = com_port == 1 ? "COM1" : "COM2";
  struct stat st;
  // lstat, not stat: a COM1 link to an unplugged adapter still counts as the entry and is reported
  // as not found, instead of /dev/ttyS0 being opened in its place.
  if (lstat(entry, &st) == 0) return entry;
  return com_port == 1 ? "/dev/ttyS0" : "/dev/ttyS1";
}

bool is_system_console(const std::string& path, const char* consoles_file) {
  return is_console_device(path, consoles_file);
}

// Takes the first word of each line: "tty0 -WU (E p)" gives "tty0". Blank lines give nothing, and
// the last line needs no newline.
std::vector<std::string> console_device_names(std::string_view text) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    size_t a = line.find_first_not_of(" \t");
    if (a != std::string_view::npos) {
      size_t b = line.find_first_of(" \t", a);
      names.emplace_back(line.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
    }
    pos = end + 1;
  }
  return names;
}

}  // namespace talveros
