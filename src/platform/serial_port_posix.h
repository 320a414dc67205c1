// The serial ports through the operating system's driver. COM1 is the entry named "COM1" in the
// current directory when there is one (a symlink to /dev/ttyUSB0, /dev/serial/by-id/..., a pty),
// else /dev/ttyS0; COM2 likewise "COM2" or /dev/ttyS1. A device that is the system console (listed
// in /proc/consoles) is never opened. The port is opened non-blocking with an exclusive flock,
// set raw 7N1, CLOCAL, without kernel flow control; DTR/RTS are driven and CTS is read through
// the modem-control ioctls. A device without modem lines (a pty) has CTS always on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "serial/serial_port.h"

namespace talveros {

class PosixSerialOpener final : public SerialOpener {
 public:
  // Paths given here replace the COM1/COM2 naming rule below for that port (empty: the rule).
  explicit PosixSerialOpener(std::string com1 = {}, std::string com2 = {})
      : com1_(std::move(com1)), com2_(std::move(com2)) {}
  std::unique_ptr<SerialPort> open(int com_port, std::string* reason) override;

 private:
  std::string com1_, com2_;
};

// The path the port name resolves to: "COM1"/"COM2" when that entry exists, else /dev/ttyS0/1.
std::string serial_port_path(int com_port);
// Device names (ttyS0, tty0, ...) listed in the text of /proc/consoles.
std::vector<std::string> console_device_names(std::string_view proc_consoles);
// Whether path leads to a device listed in consoles_file (symlinks followed). The printer names
// keep away from these too.
bool is_system_console(const std::string& path, const char* consoles_file = "/proc/consoles");
// The speed for a baud_rate value: the table's entry, 19200 for anything else.
int serial_speed_for(int baud_rate);

}  // namespace talveros
