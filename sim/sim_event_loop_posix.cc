#include "sim_event_loop_posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "control.h"

namespace fenk {
namespace {

// A send from the RAM is formatted as it goes out: the queue is kept only this far ahead of the
// line, so that START/STOP takes effect soon.
constexpr size_t OUTPUT_AHEAD = 512;

timespec to_timespec(std::chrono::nanoseconds d) {
  auto ns = d.count();
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

int open_stop_signals() {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGHUP);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return signalfd(-1, &mask, SFD_CLOEXEC);
}

void SimEventLoop::OutputQueue::append(const std::string& more) {
  if (sent_ > 0 && sent_ >= bytes_.size() / 2) {
    bytes_.erase(0, sent_);
    sent_ = 0;
  }
  bytes_ += more;
}

void SimEventLoop::OutputQueue::consume(size_t n) {
  sent_ += std::min(n, size());
  if (sent_ == bytes_.size()) clear();
}

SimEventLoop::SimEventLoop(FenkCore& core, LinkedPty& pty, LinePacer pacer, std::FILE* log)
    : core_(core), pty_(pty), pacer_(pacer), log_(log) {}

void SimEventLoop::add_control(int fd) {
  if (fd >= 0) controls_.push_back({LineInput(fd)});
}

void SimEventLoop::run(int stop_fd) {
  while (running_) {
    if (pending_.size() < OUTPUT_AHEAD) queue_output(Clock::now());
    auto now = Clock::now();
    if (run_timer_.release_if_due(core_, now)) {
      queue_output(now);
      continue;
    }
    if (!wait(stop_fd, now)) break;
  }
}

void SimEventLoop::queue_output(Clock::time_point now) {
  if (!core_.has_output()) return;
  if (pending_.empty()) pacer_.output_starts(now);
  pending_.append(core_.take_output());
}

bool SimEventLoop::wait(int stop_fd, Clock::time_point now) {
  fds_.clear();
  fds_.push_back({stop_fd, POLLIN, 0});
  Clock::duration timeout = Clock::duration::max();
  if (run_timer_.due()) timeout = *run_timer_.due() - now;

  size_t pty_i = 0;
  if (pty_.plugged()) {
    short events = 0;
    if (!pending_.empty()) {
      // Paced output is written by the clock, not by POLLOUT; a PC that has stopped taking it
      // is waited for on POLLOUT alone.
      Clock::duration due = std::max(pacer_.output_due() - now, Clock::duration(0));
      if (pc_full_ || !pacer_.paced() || due.count() == 0) events |= POLLOUT;
      else timeout = std::min(timeout, due);
    }
    // CTS held low: over a pty the FENK says so by taking nothing, so the PC's output backs up.
    if (core_.cts()) {
      if (pacer_.input_allowed(now) > 0) events |= POLLIN;
      else timeout = std::min<Clock::duration>(timeout, pacer_.input_due() - now);
    }
    pty_i = fds_.size();
    fds_.push_back({pty_.master(), events, 0});
  }
  const size_t first_control = fds_.size();
  for (const ControlSource& c : controls_)
    if (c.open) fds_.push_back({c.input.fd(), POLLIN, 0});
  const size_t first_guest = fds_.size();
  if (guest_) guest_->add_fds(fds_);

  timespec ts;
  timespec* tp = nullptr;
  if (timeout != Clock::duration::max()) {
    ts = to_timespec(std::chrono::duration_cast<std::chrono::nanoseconds>(timeout));
    tp = &ts;
  }
  int r = ppoll(fds_.data(), fds_.size(), tp, nullptr);
  if (r < 0 && errno != EINTR) return false;
  if (r < 0) return true;  // a signal not ours interrupted: look again
  if (fds_[0].revents & POLLIN) return false;  // SIGTERM / SIGINT / SIGHUP

  if (pty_i > 0) {
    short revents = fds_[pty_i].revents;
    if (revents & POLLIN) read_pty();
    if (pc_full_ && (revents & (POLLOUT | POLLERR | POLLHUP))) {
      pc_full_ = false;
      pacer_.output_resumes(Clock::now());
    }
    if (!pc_full_) write_pty();
  }
  if (guest_) guest_->serve(fds_.data() + first_guest, fds_.size() - first_guest);
  size_t i = first_control;
  for (ControlSource& c : controls_) {
    if (!c.open) continue;
    if (fds_[i++].revents) read_control(c);
  }
  return running_;
}

void SimEventLoop::read_pty() {
  uint8_t buf[4096];
  auto arrived = Clock::now();
  pacer_.input_shows_up(arrived);
  size_t cap = std::min(sizeof buf, pacer_.input_allowed(arrived));
  bool was_receiving = core_.transfer().receiving();
  ssize_t got = cap > 0 ? read(pty_.master(), buf, cap) : 0;
  if (got > 0) pacer_.input_taken(static_cast<size_t>(got));
  for (ssize_t i = 0; i < got; ++i) core_.receive(buf[i]);
  if (was_receiving && !core_.transfer().receiving()) {
    // The end of a transfer into the RAM, for whoever watches (the benchmark times it).
    std::printf("RAM empfangen: %llu Bytes%s\n", static_cast<unsigned long long>(core_.transfer().stored()),
                core_.transfer().completed() ? "" : " (abgebrochen)");
    std::fflush(stdout);
  }
  auto now = Clock::now();
  run_timer_.after_input(core_, now);
  queue_output(now);
  log_commands();
}

void SimEventLoop::write_pty() {
  if (!pty_.plugged() || pending_.empty()) return;
  size_t want = std::min(pending_.size(), pacer_.output_allowed(Clock::now()));
  if (want == 0) return;
  ssize_t w = write(pty_.master(), pending_.data(), want);
  if (w > 0) {
    pending_.consume(static_cast<size_t>(w));
    pacer_.output_sent(static_cast<size_t>(w));
  } else if (w < 0 && errno == EAGAIN) {
    pc_full_ = true;
  }
}

void SimEventLoop::read_control(ControlSource& source) {
  source.open = source.input.read_more();
  std::string line;
  while (source.input.next(&line)) handle_control(line);
}

void SimEventLoop::handle_control(const std::string& line) {
  if (line.empty()) return;
  switch (apply_control(core_, line)) {
    case ControlResult::START_STOP:
      if (!pending_.empty() || core_.transfer().sending()) {
        // What is still queued never reaches the line: the break mark goes out next.
        if (pending_.empty()) pacer_.output_starts(Clock::now());
        pending_.clear();
        pending_.append("!");
        core_.release_start_stop();
      } else if (!core_.transfer().receiving()) {
        core_.release_start_stop();  // no transfer under way: the key does nothing
      }
      break;
    case ControlResult::UNPLUG:
      pending_.clear();
      pc_full_ = false;
      pty_.unplug();
      break;
    case ControlResult::PLUG: pty_.plug(); break;
    case ControlResult::QUIT: running_ = false; break;
    case ControlResult::UNKNOWN: std::fprintf(stderr, "fenk-sim: unknown command: %s\n", line.c_str()); break;
    case ControlResult::DONE: break;
  }
  queue_output(Clock::now());
  if (guest_) guest_->after_control();
  std::printf("ok %s\n", line.c_str());
  std::fflush(stdout);
}

void SimEventLoop::log_commands() {
  if (!log_) return;
  for (; logged_ < core_.commands().size(); ++logged_) std::fprintf(log_, "%s\n", core_.commands()[logged_].c_str());
  std::fflush(log_);
}

}  // namespace fenk
