// The serial ports through the operating system's driver. COM1 is the device named with --com1 for
// this run, else the entry named "COM1" in the current directory when there is one (a symlink to
// /dev/ttyUSB0, /dev/serial/by-id/..., a pty), else /dev/ttyS0; COM2 likewise --com2, "COM2" or
// /dev/ttyS1. A device that is the system console (listed in /proc/consoles) is never opened. The
// port is opened non-blocking with an exclusive flock, set raw 7N1, CLOCAL, without kernel flow
// control; DTR/RTS are driven and CTS is read through the modem-control ioctls. A device without
// modem lines (a pty) has CTS always on.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_speed.h"
#include "io/serial_port.h"
#include "platform/port_names.h"
#include "platform/serial_opener.h"

namespace talveros {

// The usual rule here is serial_port_path.
using PosixSerialOpener = DriverSerialOpener;

// The path a port resolves to: the named device when there is one, else "COM1"/"COM2" when that
// entry exists, else /dev/ttyS0/1.
std::string serial_port_path(int com_port, const PortNames& names = {});
// Device names (ttyS0, tty0, ...) listed in the text of /proc/consoles.
std::vector<std::string> console_device_names(std::string_view proc_consoles);
// Whether path leads to a system console, known by its device numbers (system_console_posix.h;
// nullptr: the list set there). The printer names, file output and the trace keep away too.
bool is_system_console(const std::string& path, const char* consoles_file = nullptr);

}  // namespace talveros
