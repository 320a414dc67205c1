/*
 * Forks a program onto a pty and replays its output into a virtual screen. Bytes move in two
 * stages: pump() appends them to unseen_, then show_next_byte() or show_all() passes them to
 * output_ and screen_, so predicates judge only what has been shown. Nothing reads in the
 * background; output gathers in the pty until one of the waits pumps it. pid_ is the target for
 * signals and /proc, child_ the process to reap, and they differ only for a job.
 */
#include "testing/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace talveros::testing {

using Clock = std::chrono::steady_clock;

namespace {

// Runs in a forked child, so failures leave through _exit, which skips the exit handlers and stdio
// buffers copied from the test. wait_exit() then shows 126 for a bad directory and 127 for a
// failed execv.
[[noreturn]] void run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  setenv("TERM", "xterm", 1);
  setenv("LANG", "C.UTF-8", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// The job's parent, as a shell: puts the program into its own process group, hands it the
// terminal, tells the session the program's pid and ends as the program ends (128+n for a
// death by signal n).
[[noreturn]] void run_as_job(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir, int report_fd) {
  int go[2];
  if (pipe(go) != 0) _exit(125);
  pid_t job = fork();
  if (job < 0) _exit(125);
  if (job == 0) {
    // With its own write end open, the read below could never see end of file if the parent died.
    close(go[1]);
    close(report_fd);
    setpgid(0, 0);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(125);  // the terminal is ours from now on
    close(go[0]);
    run_program(program, args, dir);
  }
  close(go[0]);
  // Parent and child both call setpgid, so the group exists before tcsetpgrp whichever of them
  // runs first.
  setpgid(job, job);
  ::signal(SIGTTOU, SIG_IGN);  // this parent is in the background from now on
  tcsetpgrp(0, job);
  (void)!write(go[1], "x", 1);
  close(go[1]);
  (void)!write(report_fd, &job, sizeof job);
  close(report_fd);
  int status = 0;
  // Without WUNTRACED a stop is not reported, so a stopped job keeps this parent waiting.
  while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir, int rows, int cols, bool as_job)
    : screen_(rows, cols) {
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  int report[2] = {-1, -1};
  if (as_job && pipe(report) != 0) throw std::runtime_error("pipe failed");
  child_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    if (as_job) {
      close(report[0]);
      run_as_job(program, args, dir, report[1]);
    }
    run_program(program, args, dir);
  }
  pid_ = child_;
  if (as_job) {
    // Once this copy is closed, a job parent that exits before reporting gives end of file instead
    // of blocking the read.
    close(report[1]);
    pid_t job = -1;
    ssize_t got = read(report[0], &job, sizeof job);
    close(report[0]);
    if (got != sizeof job) throw std::runtime_error("the job did not start");
    pid_ = job;
  }
  // pump() reads until EAGAIN, which a blocking master would never return.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // After wait_exit() has reaped the child, its pid may belong to another process, so nothing is
  // killed then.
  if (!exited_ && child_ > 0) {
    if (pid_ != child_) kill(pid_, SIGKILL);
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtySession::pump(int timeout_ms) {
  struct pollfd p = {master_, POLLIN, 0};
  int n = poll(&p, 1, timeout_ms);
  // A time-out or an interrupted poll counts as still open; only the read below can report the
  // close.
  if (n <= 0) return true;
  char buf[8192];
  for (;;) {
    ssize_t got = read(master_, buf, sizeof buf);
    if (got > 0) {
      unseen_.append(buf, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EAGAIN) return true;
    return false;  // EIO: the program closed its side
  }
}

// Needs at least one unseen byte. An index moves instead of the string's front being erased: for
// "ABC" it goes 1, 2, and at 3 the buffer is cleared.
void PtySession::show_next_byte() {
  output_ += unseen_[shown_of_unseen_];
  screen_.feed(std::string_view(unseen_).substr(shown_of_unseen_, 1));
  if (++shown_of_unseen_ == unseen_.size()) {
    unseen_.clear();
    shown_of_unseen_ = 0;
  }
}

void PtySession::show_all() {
  std::string_view rest = std::string_view(unseen_).substr(shown_of_unseen_);
  output_ += rest;
  screen_.feed(rest);
  unseen_.clear();
  shown_of_unseen_ = 0;
}

bool PtySession::wait_until(const std::function<bool(const VtermScreen&)>& pred,
                            std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Checked before anything more is shown, so bytes after the match stay in unseen_ for the next
    // wait. The deadline counts only once unseen_ is empty.
    if (pred(screen_)) return true;
    if (!unseen_.empty()) {
      show_next_byte();
      continue;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // One pump can both deliver the last bytes and find the pty closed, so the loop goes on until
    // those are shown.
    if (!pump(static_cast<int>(std::min<long>(left.count(), 50))) && unseen_.empty()) {
      return pred(screen_);
    }
  }
}

bool PtySession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&](const VtermScreen& s) { return s.contains(text); }, timeout);
}

void PtySession::settle(std::chrono::milliseconds quiet) {
  // Ends the wait for a program that keeps writing and is never quiet.
  auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    // Counts bytes read but not yet shown, so leftovers do not pass for new output: 100 shown, 5
    // in unseen_ with 2 of them shown, gives 103, and output_ has 103 after show_all() if nothing
    // came.
    size_t before = output_.size() + unseen_.size() - shown_of_unseen_;
    bool open = pump(static_cast<int>(quiet.count()));
    show_all();
    if (!open || output_.size() == before || Clock::now() > deadline) return;
  }
}

bool PtySession::wait_idle(std::chrono::milliseconds timeout) {
  // Quiet output alone does not tell: the program may have been preempted between two steps.
  // Waiting in the kernel, it is no longer runnable.
  auto deadline = Clock::now() + timeout;
  for (;;) {
    settle();
    // An ended program, 'Z' or '?', counts as idle too.
    if (program_state() != 'R') return true;
    if (Clock::now() > deadline) return false;
  }
}

void PtySession::send(std::string_view bytes) {
  wait_idle();
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      // The master is non-blocking, so a full input queue gives EAGAIN and the write is repeated.
      if (errno == EAGAIN || errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtySession::resize(int rows, int cols) {
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtySession::signal(int sig) { kill(pid_, sig); }

char PtySession::program_state() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // pid (name) state ...: the state follows the last ')'.
  size_t close_paren = line.rfind(')');
  // In "1234 (my prog) S 1" the parenthesis is at 13 and the state at 15. The name may itself
  // contain one, hence the search from the end.
  return close_paren != std::string::npos && close_paren + 2 < line.size() ? line[close_paren + 2] : '?';
}

bool PtySession::wait_stopped(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    char state = program_state();
    if (state == 'T' || state == 't') return true;
    if (Clock::now() > deadline) return false;
    // Keeps the pty from filling up, which would block the program in a write.
    pump(20);
    show_all();
  }
}

bool PtySession::terminal_in_line_mode() const {
  struct termios mode = {};
  // On Linux the master reports the mode of the slave side, so no slave descriptor is needed.
  if (tcgetattr(master_, &mode) != 0) return false;
  return (mode.c_lflag & ECHO) && (mode.c_lflag & ICANON);
}

struct termios PtySession::terminal_mode() const {
  struct termios mode = {};
  tcgetattr(master_, &mode);
  return mode;
}

bool PtySession::on_alternate_screen() const {
  size_t entered = output_.rfind("\x1b[?1049h");
  size_t left = output_.rfind("\x1b[?1049l");
  return entered != std::string::npos && (left == std::string::npos || entered > left);
}

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!exited_) {
    int status = 0;
    pid_t r = waitpid(child_, &status, WNOHANG);
    if (r == child_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Clock::now() > deadline) return -1;
    // A program blocked on a full pty could not exit, so output is read while waiting.
    pump(20);
  }
  // Fetches what was written just before the exit. A later call skips the loop and returns the
  // stored status.
  pump(0);
  show_all();
  return status_;
}

}  // namespace talveros::testing
