#include "sim_event_loop_posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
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

SimEventLoop::SimEventLoop(FenkCore& core, LinkedPty& pty, SimLinePacer pacer, std::FILE* log)
    : core_(core), pty_(pty), pacer_(pacer), log_(log) {}

void SimEventLoop::add_control(int fd) {
  if (fd >= 0) controls_.push_back({LineInput(fd)});
}

void SimEventLoop::run(int stop_fd) {
  while (running_) {
    if (pending_.size() < OUTPUT_AHEAD) queue_output(Clock::now());
    auto now = Clock::now();
    cts_timer(now);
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
  if (cts_back_at_) timeout = std::min<Clock::duration>(timeout, *cts_back_at_ - now);

  size_t pty_i = 0;
  if (pty_.plugged()) {
    short events = 0;
    if (!pending_.empty() && pc_takes_output()) {
      // Paced output is written by the clock, not by POLLOUT; a PC that has stopped taking it
      // is waited for on POLLOUT alone.
      Clock::duration due = std::max(pacer_.output_due() - now, Clock::duration(0));
      if (pc_full_ || !pacer_.paced() || due.count() == 0) events |= POLLOUT;
      else timeout = std::min(timeout, due);
    }
    // CTS held low: over a pty the FENK says so by taking nothing, so the PC's output backs up.
    // A line with modem lines says it on CTS; what the PC sends regardless is still read.
    if (core_.cts() || modem_) {
      if (pacer_.input_allowed(now) > 0) events |= POLLIN;
      else timeout = std::min<Clock::duration>(timeout, pacer_.input_due() - now);
    }
    pty_i = fds_.size();
    fds_.push_back({pty_.master(), events, 0});
  }
  size_t wake_i = 0;
  if (modem_) {
    wake_i = fds_.size();
    fds_.push_back({modem_->wake_fd(), POLLIN, 0});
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
  if (wake_i > 0 && fds_[wake_i].revents) modem_->drain_wakes();  // the next round sees the lines
  if (guest_) guest_->serve(fds_.data() + first_guest, fds_.size() - first_guest);
  size_t i = first_control;
  for (ControlSource& c : controls_) {
    if (!c.open) continue;
    if (fds_[i++].revents) read_control(c);
  }
  return running_;
}

// Whether the read took all the PC had written: a short read did; a full one asks the pty.
bool SimEventLoop::input_drained(ssize_t got, size_t asked) const {
  if (got < 0) return errno == EAGAIN;
  if (static_cast<size_t>(got) < asked) return true;
  int waiting = 0;
  return ioctl(pty_.master(), FIONREAD, &waiting) == 0 && waiting == 0;
}

void SimEventLoop::read_pty() {
  uint8_t buf[4096];
  auto arrived = Clock::now();
  pacer_.input_shows_up(arrived);
  size_t cap = std::min(sizeof buf, pacer_.input_allowed(arrived));
  bool was_receiving = core_.transfer().receiving();
  ssize_t got = cap > 0 ? read(pty_.master(), buf, cap) : 0;
  if (got > 0) {
    pacer_.input_taken(static_cast<size_t>(got));
    if (modem_) modem_->taken(static_cast<size_t>(got));
  }
  if (cap > 0 && input_drained(got, cap)) pacer_.input_drained();
  for (ssize_t i = 0; i < got; ++i) {
    core_.receive(buf[i]);
    if (cts_drop_in_) watch_for_cts_drop(buf[i]);
  }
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
  if (!pty_.plugged() || pending_.empty() || !pc_takes_output()) return;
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
    case ControlResult::PLUG:
      pty_.plug();
      if (modem_) modem_->output_lost();
      break;
    case ControlResult::QUIT: running_ = false; break;
    case ControlResult::UNKNOWN: std::fprintf(stderr, "fenk-sim: unknown command: %s\n", line.c_str()); break;
    case ControlResult::DONE: break;
  }
  if (line.rfind("cts", 0) == 0) {
    auto drop = cts_drop(line);
    cts_back_at_.reset();
    cts_drop_in_.reset();
    if (drop && drop->lasting) cts_back_at_ = Clock::now() + *drop->lasting;
    if (drop && drop->in_next_record) cts_drop_in_ = -1;
  }
  cts_changed();
  queue_output(Clock::now());
  if (guest_) guest_->after_control();
  std::printf("ok %s\n", line.c_str());
  std::fflush(stdout);
}

void SimEventLoop::cts_changed() {
  if (modem_) modem_->set_cts(core_.cts());
}

void SimEventLoop::watch_for_cts_drop(uint8_t byte) {
  // A few characters into the record, so that the PC, a few characters ahead, is still in it.
  constexpr int INTO_RECORD = 8;
  int& left = *cts_drop_in_;
  if (left < 0) {
    if (byte == ':') left = INTO_RECORD;
    return;
  }
  if (--left > 0) return;
  cts_drop_in_.reset();
  core_.set_cts(false);
  cts_changed();
  std::printf("CTS aus im Datensatz\n");
  std::fflush(stdout);
}

void SimEventLoop::cts_timer(Clock::time_point now) {
  if (!cts_back_at_ || now < *cts_back_at_) return;
  cts_back_at_.reset();
  core_.set_cts(true);
  cts_changed();
  std::printf("CTS wieder an\n");
  std::fflush(stdout);
}

bool SimEventLoop::pc_takes_output() {
  bool takes = !modem_ || modem_->pc_allows_sending();
  bool held = !takes && !pending_.empty();
  if (held != output_held_) {
    output_held_ = held;
    // Output that went away meanwhile (START/STOP, unplug) does not go on.
    if (held || takes) {
      std::printf(held ? "angehalten (DTR/RTS aus)\n" : "weiter (DTR/RTS an)\n");
      std::fflush(stdout);
    }
  }
  return takes;
}

void SimEventLoop::log_commands() {
  if (!log_) return;
  for (; logged_ < core_.commands().size(); ++logged_) std::fprintf(log_, "%s\n", core_.commands()[logged_].c_str());
  std::fflush(log_);
}

}  // namespace fenk
