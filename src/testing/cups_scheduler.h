// A CUPS scheduler of a test's own: cupsd in the foreground, started only as
// `cupsd -f -c DIR/cupsd.conf -s DIR/cups-files.conf` with its configuration, spool, logs and
// socket in a temporary directory DIR (the machine's /etc/cups and its own scheduler are never
// touched), and a raw queue whose device is a TCP port on 127.0.0.1 that this object listens on,
// so that a test gets the bytes of each job as the printer would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talveros::testing {

class CupsScheduler {
 public:
  // Why a scheduler cannot be run here (the programs are missing), or "".
  static std::string missing_programs();

  // Starts cupsd as whoever runs the test (tried as root and as nobody), in a directory of its own
  // below the system's temporary directory.
  CupsScheduler();
  // Stops the scheduler and the listener.
  ~CupsScheduler();
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // True once the scheduler answers on its socket; false (see log()) when it ended or did not
  // answer within the limit.
  bool wait_ready(std::chrono::milliseconds limit);
  // Makes the raw queue `name` (enabled, accepting) on the listener's port; the lpadmin status.
  int add_raw_queue(const std::string& name);
  // The value for CUPS_SERVER (the scheduler's socket).
  const std::string& server() const { return socket_; }
  // The bytes of the first `count` jobs the queue has sent on, once that many have arrived (fewer
  // when the limit passed first).
  std::vector<std::string> wait_for_jobs(size_t count, std::chrono::milliseconds limit);
  // The scheduler's output and error log, for a failure message.
  std::string log() const;

 private:
  void listen_for_jobs();

  std::string dir_;
  std::string socket_;
  pid_t pid_ = -1;
  int listener_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  std::thread catcher_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> jobs_;
};

}  // namespace talveros::testing
