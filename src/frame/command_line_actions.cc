/*
 * Carries out the actions that need no screen and returns their exit code. RUN and BATCH go on to
 * the port check, where the first port with a problem ends the run with EXIT_USAGE.
 */
#include "frame/command_line_actions.h"

#include "platform/named_port.h"
#include "platform/port_listing.h"

namespace talveros {

std::optional<int> run_command_line_actions(const CommandLine& command, std::FILE* out, std::FILE* err) {
  auto fail = [&](const std::string& message) {
    std::fprintf(err, "talveros: %s\n", message.c_str());
    return EXIT_USAGE;
  };
  switch (command.action) {
    case CommandAction::FAIL: return fail(command.error);
    case CommandAction::HELP: std::fputs(usage_text(port_rules_text()).c_str(), out); return 0;
    case CommandAction::VERSION: std::fputs(version_text().c_str(), out); return 0;
    case CommandAction::LIST_PORTS: std::fputs(format_port_list(list_serial_ports()).c_str(), out); return 0;
    case CommandAction::RUN:
    case CommandAction::BATCH: break;
  }
  for (const std::string* name : {&command.ports.com1, &command.ports.com2}) {
    // The parser refuses empty values, so an empty name means the option was not given.
    if (name->empty()) continue;
    std::string problem = named_port_problem(*name);
    if (!problem.empty()) return fail(problem);
  }
  return std::nullopt;
}

}  // namespace talveros
