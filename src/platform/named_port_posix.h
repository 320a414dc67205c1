// The POSIX check of a named port, with the list of system consoles to go by (nullptr: the one
// system_console_posix.h sets).
#pragma once

#include "platform/named_port.h"

namespace talveros {

std::string named_port_problem(const std::string& name, const char* consoles_file);

}  // namespace talveros
