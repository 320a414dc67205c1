// The opener of this system's serial ports for the run: COM1 and COM2 through the operating
// system's driver, with the devices named on the command line where they are set.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "io/serial_port.h"
#include "platform/port_names.h"

namespace talveros {

std::unique_ptr<SerialOpener> make_serial_opener(PortNames names);

// Opens COM1/COM2 through the driver: the device named for the run where one is set, else the
// system's usual rule. A failure's reason is German and names the port. One class for every
// system; each system's serial port file defines open().
class DriverSerialOpener final : public SerialOpener {
 public:
  explicit DriverSerialOpener(PortNames names = {}) : names_(std::move(names)) {}
  std::unique_ptr<SerialPort> open(int com_port, std::string* reason) override;

 private:
  PortNames names_;
};

}  // namespace talveros
