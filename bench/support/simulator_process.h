// fenk-sim as a separate process for the benchmarks: linked as COM1 in a scratch directory, its
// standard output on a pipe (it reports "bereit" when it serves, and the end of a transfer into
// its RAM), stopped with SIGTERM when this goes out of scope.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace talveros::bench {

class SimulatorProcess {
 public:
  // Starts fenk-sim --link COM1 <extra> in dir and waits until it serves (at most 5 s);
  // ready() tells whether it came up.
  SimulatorProcess(const std::string& dir, const std::vector<std::string>& extra = {});
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  bool ready() const { return ready_; }
  // Reads its output for at most wait; true once text has appeared in it.
  bool wait_for_output(const std::string& text, std::chrono::milliseconds wait);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool ready_ = false;
  std::string text_;
};

}  // namespace talveros::bench
