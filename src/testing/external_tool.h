// Runs a general tool (srec_cat, objcopy) with fixed arguments, without a shell, for the
// interoperability tests.
#pragma once

#include <string>
#include <vector>

namespace talveros::testing {

// True when program is an executable file somewhere on PATH.
bool tool_available(const std::string& program);

// Runs program with args in the working directory, output thrown away; returns the exit code
// (-1 when it could not be run).
int run_tool(const std::string& program, const std::vector<std::string>& args);

}  // namespace talveros::testing
