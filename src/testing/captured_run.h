// Runs a program to its end, without a terminal, and keeps what it wrote on standard output and
// standard error: the view of a script that calls it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace talveros::testing {

struct CapturedRun {
  int exit_code = -1;  // -1: could not be run, timed out (then killed) or ended by a signal
  std::string out;
  std::string err;
};

// Exit code of the child when prepare failed; the run then counts as not possible here.
inline constexpr int PREPARE_FAILED = 77;

// prepare, when given, runs in the child before the program is started (a private mount
// namespace, say); when it returns false the child ends with PREPARE_FAILED and what it wrote to
// standard error says why.
CapturedRun run_captured(const std::string& program, const std::vector<std::string>& args,
                         const std::function<bool()>& prepare = {},
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace talveros::testing
