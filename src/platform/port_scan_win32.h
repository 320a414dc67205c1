// The Windows port list: the devices of the Ports class that the device manager knows as COM
// ports (SetupAPI: port name, friendly name, hardware and instance IDs, driver service), and the
// ports in HARDWARE\DEVICEMAP\SERIALCOMM that no device entry names (ports of drivers without
// one; Wine's). Nothing is opened. The parts that turn the system's strings into the list are
// here, so that tests feed them strings of their own.
// Under Wine the tests run this only through tools/wine-safe.sh (unshare -m, every /dev/ttyS*
// covered by a bind mount), as Wine would open /dev/ttyS* for the COM ports.
#pragma once

#include <string>
#include <vector>

#include "platform/port_listing.h"

namespace talveros {

// What the device manager says about one port (UTF-16 strings as the system gives them).
struct PortDeviceRecord {
  std::wstring port_name;    // COM7
  std::wstring friendly;     // USB Serial Port (COM7)
  std::wstring hardware_id;  // USB\VID_0403&PID_6001&REV_0600, FTDIBUS\COMPORT&VID_0403&PID_6001
  std::wstring instance_id;  // USB\VID_0403&PID_6001\A1234567
  std::wstring service;      // FTDIBUS, usbser, Serial
};

// The entry of one device; its name is empty when it is no COM port (an LPT port of the class).
ListedPort listed_port_from(const PortDeviceRecord& device);

// The device entries and the names from SERIALCOMM, each port once (a device entry wins), in
// natural order of the names.
std::vector<ListedPort> merge_port_lists(std::vector<ListedPort> devices, const std::vector<std::string>& serialcomm);

}  // namespace talveros
