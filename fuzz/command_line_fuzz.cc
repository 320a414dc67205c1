// The command line: any argv (the input split at NUL bytes into arguments).
//
// Must hold: the result is one of the actions; a failure, and only a failure, has a message; a
// batch run's own arguments are arguments of the command line, in their order; the
// two entry points (argv and a list of strings) agree; a command line that was accepted, written
// out again in the --option=value form, means the same.
#include <cstring>
#include <string>
#include <vector>

#include "frame/command_line.h"
#include "fuzz_support.h"

namespace talveros {
namespace {

bool same(const CommandLine& a, const CommandLine& b) {
  return a.action == b.action && a.ports.com1 == b.ports.com1 && a.ports.com2 == b.ports.com2 &&
         a.trace_file == b.trace_file && a.error == b.error && a.batch_args == b.batch_args;
}

}  // namespace
}  // namespace talveros

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  std::vector<std::string> args;
  std::string arg;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) args.push_back(arg);

  std::vector<const char*> argv = {"talveros"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  CommandLine c = parse_command_line(static_cast<int>(argv.size() - 1), argv.data());
  FUZZ_REQUIRE(same(c, parse_command_line(args)));

  switch (c.action) {
    case CommandAction::RUN:
    case CommandAction::HELP:
    case CommandAction::VERSION:
    case CommandAction::LIST_PORTS:
      FUZZ_REQUIRE(c.error.empty());
      FUZZ_REQUIRE(c.batch_args.empty());
      break;
    case CommandAction::BATCH: {
      FUZZ_REQUIRE(c.error.empty());
      // The batch's arguments are arguments of the command line, in their order.
      size_t next = 0;
      for (const std::string& b : c.batch_args) {
        while (next < args.size() && args[next] != b) ++next;
        FUZZ_REQUIRE(next < args.size());
        ++next;
      }
      break;
    }
    case CommandAction::FAIL:
      FUZZ_REQUIRE(!c.error.empty());
      return 0;
    default:
      FUZZ_REQUIRE(!"an action of the list");
  }
  // Every value given is one of the arguments, or the part of one after "=".
  for (const std::string* value : {&c.ports.com1, &c.ports.com2, &c.trace_file}) {
    if (value->empty()) continue;
    bool found = false;
    for (const std::string& a : args) {
      found = found || a == *value ||
              (a.size() > value->size() && a.compare(a.size() - value->size(), value->size(), *value) == 0 &&
               a[a.size() - value->size() - 1] == '=');
    }
    FUZZ_REQUIRE(found);
  }
  std::vector<std::string> again;
  if (!c.ports.com1.empty()) again.push_back("--com1=" + c.ports.com1);
  if (!c.ports.com2.empty()) again.push_back("--com2=" + c.ports.com2);
  if (!c.trace_file.empty()) again.push_back("--trace=" + c.trace_file);
  if (c.action == CommandAction::HELP) again.push_back("--help");
  if (c.action == CommandAction::VERSION) again.push_back("--version");
  if (c.action == CommandAction::LIST_PORTS) again.push_back("--list-ports");
  if (c.action == CommandAction::BATCH) {
    again.push_back("--batch");
    again.insert(again.end(), c.batch_args.begin(), c.batch_args.end());
  }
  FUZZ_REQUIRE(same(c, parse_command_line(again)));
  return 0;
}
