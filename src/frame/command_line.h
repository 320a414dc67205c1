// The program's command-line options. Parsing is pure: what to do and with which ports comes back
// as a value; printing, checking the ports and exiting are left to the program entry.
#pragma once

#include <string>
#include <vector>

#include "platform/port_names.h"

namespace talveros {

enum class CommandAction { RUN, HELP, VERSION, LIST_PORTS, FAIL, BATCH };

struct CommandLine {
  CommandAction action = CommandAction::RUN;
  PortNames ports;
  std::string trace_file;  // empty: no trace
  std::string error;       // the message when action is FAIL
  // With --batch: the steps and their options as given (everything but --batch and the port and
  // trace options), for the batch's own parser (batch/batch_plan.h).
  std::vector<std::string> batch_args;
};

// args are the arguments after the program name.
CommandLine parse_command_line(const std::vector<std::string>& args);
CommandLine parse_command_line(int argc, const char* const* argv);

// The --help text: the usage and this system's port rules (port_rules is the platform's part).
std::string usage_text(const std::string& port_rules);
std::string version_text();

// The exit code of a wrong command line or a named port that cannot be used.
inline constexpr int EXIT_USAGE = 2;

}  // namespace talveros
