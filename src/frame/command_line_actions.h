// What the command line asks for before the screen is used: the help, the version, the port list,
// and the check of the named ports. Runs before the terminal is touched.
#pragma once

#include <cstdio>
#include <optional>

#include "frame/command_line.h"

namespace talveros {

// The exit code when the command line ends the run here (help, version, port list, an error);
// nothing when TALVEROS is to start with the command line's ports.
std::optional<int> run_command_line_actions(const CommandLine& command, std::FILE* out, std::FILE* err);

}  // namespace talveros
