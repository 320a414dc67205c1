// A serial line with modem lines for end-to-end tests: fenk-sim serves its pty with
// --modem-lines, and a program started while a ModemLine::Preload lives gets the modem-line shim
// (modem_lines_shim_posix.cc) for that pty. CTS then really drops when fenk-sim is told
// "cts off", and fenk-sim holds its output while the program's DTR or RTS is off.
//
// Used like this:
//   ModemLine line(dir.file("modem"));
//   PtySession sim(FENK_SIM_BINARY, {"--link", "COM1", "--modem-lines", line.state_file()}, dir.path());
//   std::unique_ptr<PtySession> program;
//   { ModemLine::Preload with(line, dir.file("COM1")); program = std::make_unique<PtySession>(...); }
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talveros::testing {

class ModemLine {
 public:
  explicit ModemLine(std::string state_file) : state_(std::move(state_file)) {}
  const std::string& state_file() const { return state_; }

  // The program's DTR and RTS as the shim last set them (nullopt: never set).
  std::optional<bool> pc_dtr_rts() const;
  // What the program wrote to the pty that fenk-sim has not read yet.
  long long queued_output() const;

  // While it lives, the environment that processes started now inherit names the shim, the pty
  // (any path that leads to it) and the state file; the previous environment comes back after.
  class Preload {
   public:
    Preload(const ModemLine& line, const std::string& tty);
    ~Preload();
    Preload(const Preload&) = delete;
    Preload& operator=(const Preload&) = delete;

   private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    void set(const char* name, const std::string& value);
  };

 private:
  std::string state_;
};

}  // namespace talveros::testing
