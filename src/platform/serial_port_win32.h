// The serial ports through the Windows driver. COM1 is the port named with --com1 for this run
// (COM7, \\.\NAME), else \\.\COM1; COM2 likewise. The port is opened for this program alone (share
// mode 0) and overlapped, so that one wait watches the port, the console's keys and the time
// together; 7N1 at the set speed through the DCB, no flow control in the driver; DTR/RTS are set
// with EscapeCommFunction, CTS is read with GetCommModemStatus. A port that reports no modem
// status (Wine on a pty, some virtual ports) has CTS always on.
// Under Wine the tests run this only through tools/wine-safe.sh (unshare -m, every /dev/ttyS*
// covered by a bind mount), as Wine would open /dev/ttyS* for the COM ports.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "io/serial_port.h"
#include "platform/port_names.h"
#include "platform/serial_opener.h"

namespace talveros {

// The usual rule here is \\.\COM1 or \\.\COM2.
using Win32SerialOpener = DriverSerialOpener;

class CommCalls;

// The port on the device behind calls (an opened handle's, or a test's stand-in); nullptr when
// its events cannot be made (GetLastError says why).
std::unique_ptr<SerialPort> make_win32_serial_port(std::unique_ptr<CommCalls> calls, std::string name);

// Why a port could not be opened (error from CreateFileW), in the words the message line shows.
std::string serial_open_failure(DWORD error, int com_port, const std::string& shown);
// Whether an error of a read, write or status call means the device is gone (an adapter pulled
// out) rather than a passing condition.
bool serial_device_gone(DWORD error);

}  // namespace talveros
