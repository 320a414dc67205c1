// The opener of this system's serial ports for the run: COM1 and COM2 through the operating
// system's driver, with the devices named on the command line where they are set.
#pragma once

#include <memory>

#include "io/serial_port.h"
#include "platform/port_names.h"

namespace talveros {

std::unique_ptr<SerialOpener> make_serial_opener(PortNames names);

}  // namespace talveros
