// What the POSIX file services let their tests change.
#pragma once

#include <string>

namespace talveros {

// The list of system console devices that file output keeps away from (default /proc/consoles).
void set_output_consoles_file(std::string path);

}  // namespace talveros
