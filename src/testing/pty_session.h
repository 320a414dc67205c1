// Runs a real program in a pseudo-terminal of 80 x 25 and renders what it writes with libvterm:
// the end-to-end view of a user at a terminal.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/vterm_screen.h"

namespace talveros::testing {

class PtySession {
 public:
  // Starts program with args in directory dir (UTF-8 locale, TERM=xterm). As a job, it runs the
  // way a shell starts one: in a process group of its own that has the terminal, under a parent
  // that stays in the session, so that a stop signal really stops it.
  PtySession(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
             int rows = 25, int cols = 80, bool as_job = false);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads output until pred holds for the rendered screen or the time runs out; true if it held.
  // The screen is then left as it was at the first byte after which pred held: output is shown
  // byte by byte, pred looked at after each, so what a test sees does not depend on how the system
  // happened to split the output between reads. A test that waits for the first part of a picture
  // and then looks at a later part fails every time, not only on a loaded machine.
  bool wait_until(const std::function<bool(const VtermScreen&)>& pred,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads until no output has come for quiet (the program is waiting for a key).
  void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(60));

  // Reads until no output has come for a while and the program sleeps (for a key, a reply, a
  // time-out), rather than being preempted between two steps; false when it did not in time.
  bool wait_idle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Sends bytes as typed keys once the program is idle (keys typed while it is busy, even in the
  // moment before its key wait, would be thrown away as type-ahead).
  void send(std::string_view bytes);
  void resize(int rows, int cols);
  void signal(int sig);
  // Waits until the program is stopped (job control); false when it did not stop in time.
  bool wait_stopped(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Whether the terminal is in its line mode now (echo, line editing), as a shell wants it.
  bool terminal_in_line_mode() const;
  // The terminal's whole mode now, to compare with the mode a fresh pty starts with.
  struct termios terminal_mode() const;
  // Whether the program's output has left the terminal on the alternate screen.
  bool on_alternate_screen() const;

  // Waits for the program to end; returns its exit code, or -1 on time-out, 128+n for signal n.
  int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  VtermScreen& screen() { return screen_; }
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  bool pump(int timeout_ms);  // reads into unseen_; false when the program's side closed
  void show_next_byte();      // of the unseen output, to the screen
  void show_all();
  char program_state() const;  // as /proc shows it: 'R' runnable, 'S' sleeping, 'T' stopped, ...

  VtermScreen screen_;
  std::string output_;  // what the screen has been shown
  std::string unseen_;  // read; shown up to shown_of_unseen_
  size_t shown_of_unseen_ = 0;
  int master_ = -1;
  pid_t pid_ = -1;    // the program
  pid_t child_ = -1;  // the process this session waits for: the program, or the job's parent
  int status_ = -1;
  bool exited_ = false;
};

}  // namespace talveros::testing
