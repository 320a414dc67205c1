// Port names on Windows: COM1 and COM2 are \\.\COM1 and \\.\COM2 unless named otherwise for the
// run (--com1 COM7); a name is COMn or a device path \\.\NAME (a virtual port under a name of
// its own).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/port_names.h"

namespace talveros {

// The DOS device name a port name stands for ("com7" and "\\.\COM7" both give "COM7"), or
// nothing when it is no port name at all (a path, "COM", "COM0").
std::optional<std::string> dos_port_name(std::string_view name);

// The device path that is opened for COM1 or COM2 this run: \\.\COMn, or that of the named port.
std::string serial_device_path(int com_port, const PortNames& names);

}  // namespace talveros
