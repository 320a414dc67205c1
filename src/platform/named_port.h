// Ports named on the command line, checked before the screen is used.
#pragma once

#include <string>

namespace talveros {

// Empty when the device name can be used as COM1/COM2 for this run, else the reason (German). The
// device is only looked up, never opened.
std::string named_port_problem(const std::string& name);

// How this system finds the device behind COM1 and COM2, for the --help text.
std::string port_rules_text();

}  // namespace talveros
