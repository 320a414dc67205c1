// The serial ports this machine has, for --list-ports. Each system fills the list its own way
// (device files and sysfs on Linux, the device manager's data on Windows); the text is the same.
#pragma once

#include <string>
#include <vector>

namespace talveros {

struct ListedPort {
  std::string name;         // what --com1/--com2 take: /dev/serial/by-id/..., /dev/ttyS1, COM7
  std::string device;       // the device the name leads to, when that is another name
  std::string driver;       // ftdi_sio, cdc_acm, serial, ...
  std::string usb_id;       // vendor:product, e.g. 0403:6001
  std::string description;  // manufacturer and product, or the friendly name
  std::string serial;       // the adapter's serial number
  bool console = false;     // a system console: shown, never opened
};

// The ports in the order they are to be shown.
std::vector<ListedPort> list_serial_ports();

// One line per port; a note when there is none.
std::string format_port_list(const std::vector<ListedPort>& ports);

// Text order with runs of digits compared as numbers: ttyS2 before ttyS10, COM2 before COM10.
bool natural_less(const std::string& a, const std::string& b);

}  // namespace talveros
