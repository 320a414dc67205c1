// The Linux port list: every /dev/serial/by-id entry with the device it points to, then the
// /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* devices not listed yet, with driver and USB data from
// sysfs. Only directories are read and links followed; no device is ever opened, and a device
// listed in /proc/consoles is marked as the console. The roots can be moved, so that tests scan a
// tree of their own.
#pragma once

#include <string>
#include <vector>

#include "platform/port_listing.h"

namespace talveros {

struct PortScanRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
  std::string consoles = "/proc/consoles";
};

std::vector<ListedPort> scan_serial_ports(const PortScanRoots& roots);

}  // namespace talveros
