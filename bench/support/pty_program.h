// Runs the real program in a pseudo-terminal and watches the bytes it writes, the way a user's
// terminal would see them, for benchmarks that time or count what reaches the terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace talveros::bench {

using Clock = std::chrono::steady_clock;

class PtyProgram {
 public:
  // Starts program in dir in an 80 x 25 pty (TERM=xterm, UTF-8 locale). launched() is taken just
  // before the fork, so start-up times include fork and exec.
  PtyProgram(const std::string& program, const std::string& dir, int rows = 25, int cols = 80);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads until text is in the output (anywhere since the start); false on time-out or when the program ended.
  bool wait_for(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Reads until nothing has come for quiet (the program waits for a key), at most for limit.
  // Returns the bytes read; last_output() is the arrival time of the last of them.
  size_t read_until_quiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(100),
                          std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Writes bytes as typed keys (no waiting; call read_until_quiet before, so none is discarded
  // as type-ahead).
  void send(std::string_view bytes);
  // ESC, J: the program's own way out. Returns its exit code, -1 if it had to be killed.
  int quit();

  pid_t pid() const { return pid_; }
  Clock::time_point launched() const { return launched_; }
  Clock::time_point last_output() const { return last_output_; }
  const std::string& output() const { return output_; }
  size_t output_size() const { return output_.size(); }

 private:
  // Reads what is there within timeout; false when the program's side of the pty is closed.
  bool pump(int timeout_ms);

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  Clock::time_point launched_;
  Clock::time_point last_output_;
  std::string output_;
};

}  // namespace talveros::bench
