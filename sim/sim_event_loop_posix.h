// fenk-sim's event loop: the core's bytes to and from the pty at the line's pace, the control
// lines, the function runs' time. It sleeps in one ppoll until a descriptor is ready or the next
// thing is due (a paced character, a run's answer), never spinning.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "control_input_posix.h"
#include "fenk_core.h"
#include "linked_pty_posix.h"
#include "modem_lines_posix.h"
#include "run_timer.h"
#include "sim_line_pacer.h"

namespace fenk {

// Blocks SIGTERM, SIGINT and SIGHUP and returns a descriptor that reads when one comes, so that
// the loop ends in order (and the link is removed) however the simulator is stopped.
int open_stop_signals();

// Something else the loop serves beside the pty (the RFC 2217 server): its descriptors are polled
// in the loop's one ppoll, and it hears of every control line (a CTS change to report).
class LoopGuest {
 public:
  virtual ~LoopGuest() = default;
  virtual void add_fds(std::vector<pollfd>& fds) = 0;
  // The fds it added, with their revents.
  virtual void serve(const pollfd* fds, size_t n) = 0;
  virtual void after_control() = 0;
};

class SimEventLoop {
 public:
  using Clock = SimLinePacer::Clock;

  // log: the command log (nullptr for none).
  SimEventLoop(FenkCore& core, LinkedPty& pty, SimLinePacer pacer, std::FILE* log);
  // A descriptor that control lines come from, polled until it ends.
  void add_control(int fd);
  // The pty has modem lines through this file: CTS is said on it (the FENK then still reads), and
  // nothing is sent to the PC while its DTR or RTS is off.
  void use_modem_lines(ModemLinesFile* lines) { modem_ = lines; }
  void add_guest(LoopGuest* guest) { guest_ = guest; }
  // The speed a client set on the line: the pace follows it where the line is paced.
  void set_line_speed(int baud) {
    if (pacer_.paced() && baud > 0) pacer_ = SimLinePacer(baud);
  }
  // Serves until a signal reads on stop_fd or a control line says "quit".
  void run(int stop_fd);

 private:
  // The bytes on their way to the PC; sent ones are dropped from the front now and then.
  class OutputQueue {
   public:
    bool empty() const { return sent_ == bytes_.size(); }
    size_t size() const { return bytes_.size() - sent_; }
    const char* data() const { return bytes_.data() + sent_; }
    void append(const std::string& more);
    void consume(size_t n);
    void clear() { bytes_.clear(), sent_ = 0; }

   private:
    std::string bytes_;
    size_t sent_ = 0;
  };
  struct ControlSource {
    LineInput input;
    bool open = true;
  };

  // What the core has for the PC goes into the queue.
  void queue_output(Clock::time_point now);
  // Waits until something is ready or due; false when the loop is to end.
  bool wait(int stop_fd, Clock::time_point now);
  void read_pty();
  bool input_drained(ssize_t got, size_t asked) const;
  void write_pty();
  void read_control(ControlSource& source);
  void handle_control(const std::string& line);
  // CTS as the core has it, onto the modem lines; and back on when a timed drop is over.
  void cts_changed();
  void cts_timer(Clock::time_point now);
  // Whether output may go to the PC now (its DTR/RTS); says so on standard output when that
  // changes while output waits.
  bool pc_takes_output();
  void log_commands();

  FenkCore& core_;
  LinkedPty& pty_;
  SimLinePacer pacer_;
  std::FILE* log_;
  size_t logged_ = 0;
  OutputQueue pending_;
  bool pc_full_ = false;  // the PC takes no more output until the pty reports room again
  RunTimer<Clock::time_point> run_timer_;
  std::vector<ControlSource> controls_;
  std::vector<pollfd> fds_;  // kept between waits, so that a wait allocates nothing
  bool running_ = true;
  ModemLinesFile* modem_ = nullptr;
  bool output_held_ = false;  // output waits for the PC's DTR/RTS
  std::optional<Clock::time_point> cts_back_at_;  // the end of a timed CTS drop
  // For a CTS drop inside the next record: characters still to come after its ':' (-1: no ':'
  // seen yet); nullopt when none is due.
  std::optional<int> cts_drop_in_;
  void watch_for_cts_drop(uint8_t byte);
  LoopGuest* guest_ = nullptr;
};

}  // namespace fenk
