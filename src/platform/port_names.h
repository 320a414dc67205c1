// The devices named on the command line for COM1 and COM2 for this run. An empty name leaves the
// port to the system's usual rule (on POSIX the COM1/COM2 entry in the current directory, else
// /dev/ttyS0 or /dev/ttyS1; on Windows \\.\COM1 or \\.\COM2).
#pragma once

#include <string>

namespace talveros {

struct PortNames {
  std::string com1;
  std::string com2;

  const std::string& of(int com_port) const { return com_port == 1 ? com1 : com2; }
};

}  // namespace talveros
