// fenk-sim: the simulated FENK on a pseudo-terminal, so that TALVEROS can be tried and tested
// without the device. `fenk-sim --link COM1` creates a pty, links it as COM1 in the current
// directory and serves until SIGTERM or SIGINT (the link is removed on the way out).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control.h"
#include "fenk_core.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string link;
  std::string control;
  std::string log;
  size_t ram = 256 * 1024;
  int baud = 0;  // 0: unpaced
  int run_ms = 0;
  std::vector<std::string> user_list;
};

void usage() {
  std::fprintf(stderr,
               "usage: fenk-sim --link NAME [--ram SIZE[K|M]] [--user-list TYPE,TYPE,...] [--baud N]\n"
               "                [--run-ms N] [--control FIFO] [--log FILE]\n"
               "  --link NAME     put a symlink NAME (e.g. COM1) to the simulator's pty here\n"
               "  --ram SIZE      FENK RAM size (default 256K)\n"
               "  --user-list     the user list at start (type names as in the chip list)\n"
               "  --baud N        pace every character to its time on a line of N bit/s\n"
               "  --run-ms N      a chip function takes N ms before the FENK answers\n"
               "  --control FIFO  read control commands from this named pipe (also from stdin)\n"
               "  --log FILE      append every command line received\n");
}

bool parse_size(const char* text, size_t* out) {
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 0);
  if (end == text) return false;
  if (*end == 'K' || *end == 'k') v *= 1024, ++end;
  else if (*end == 'M' || *end == 'm') v *= 1024 * 1024, ++end;
  if (*end != 0 || v == 0 || v > 16 * 1024 * 1024) return false;
  *out = static_cast<size_t>(v);
  return true;
}

bool parse_options(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--link" && (v = value())) o->link = v;
    else if (a == "--control" && (v = value())) o->control = v;
    else if (a == "--log" && (v = value())) o->log = v;
    else if (a == "--ram" && (v = value())) {
      if (!parse_size(v, &o->ram)) return false;
    } else if (a == "--baud" && (v = value())) {
      o->baud = std::atoi(v);
      if (o->baud < 50 || o->baud > 1000000) return false;
    } else if (a == "--run-ms" && (v = value())) {
      o->run_ms = std::atoi(v);
      if (o->run_ms < 0) return false;
    } else if (a == "--user-list" && (v = value())) {
      std::string list = v;
      size_t pos = 0;
      while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        if (comma == std::string::npos) comma = list.size();
        if (comma > pos) o->user_list.push_back(list.substr(pos, comma - pos));
        pos = comma + 1;
      }
    } else {
      return false;
    }
  }
  return !o->link.empty();
}

// The pty the PC side opens as its serial port. The simulator keeps a descriptor of the far side
// itself, so that the pty stays usable (and keeps its raw settings) between TALVEROS's opens.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string path;

  bool open_new() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const char* name = ptsname(master);
    if (!name) return false;
    path = name;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return false;
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    return true;
  }
  void close_all() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
    slave = master = -1;
  }
};

bool make_link(const std::string& link, const std::string& target) {
  struct stat st;
  if (lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "fenk-sim: %s exists and is not a symlink\n", link.c_str());
      return false;
    }
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) != 0) {
    std::fprintf(stderr, "fenk-sim: %s: %s\n", link.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Reads control lines from a descriptor; complete lines are handed out one at a time.
struct LineInput {
  int fd = -1;
  std::string buf;
  bool read_more() {
    char tmp[512];
    ssize_t n = read(fd, tmp, sizeof tmp);
    if (n > 0) buf.append(tmp, static_cast<size_t>(n));
    return n != 0 && !(n < 0 && errno != EAGAIN && errno != EINTR);
  }
  bool next(std::string* line) {
    size_t nl = buf.find('\n');
    if (nl == std::string::npos) return false;
    *line = buf.substr(0, nl);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    buf.erase(0, nl + 1);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (argc == 2 && std::string(argv[1]) == "--help") {
    usage();
    return 0;
  }
  if (!parse_options(argc, argv, &opt)) {
    usage();
    return 2;
  }
  fenk::FenkOptions fo;
  fo.ram_size = opt.ram;
  fo.user_list = opt.user_list;
  fenk::FenkCore core(fo);
  core.set_run_time(std::chrono::milliseconds(opt.run_ms));
  bool run_due_set = false;
  Clock::time_point run_due;
  if (core.user_list().size() != opt.user_list.size())
    std::fprintf(stderr, "fenk-sim: some --user-list names are not in the chip list\n");

  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGHUP);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  signal(SIGPIPE, SIG_IGN);
  int sigfd = signalfd(-1, &mask, SFD_CLOEXEC);

  Pty pty;
  if (!pty.open_new() || !make_link(opt.link, pty.path)) {
    std::fprintf(stderr, "fenk-sim: cannot set up the pty\n");
    return 1;
  }
  FILE* log = opt.log.empty() ? nullptr : std::fopen(opt.log.c_str(), "a");

  LineInput stdin_in{0, {}};
  bool stdin_open = true;
  LineInput fifo_in;
  int fifo_keep = -1;
  if (!opt.control.empty()) {
    unlink(opt.control.c_str());
    if (mkfifo(opt.control.c_str(), 0600) == 0) {
      fifo_in.fd = ::open(opt.control.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      fifo_keep = ::open(opt.control.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // no EOF between writers
    } else {
      std::fprintf(stderr, "fenk-sim: %s: %s\n", opt.control.c_str(), std::strerror(errno));
    }
  }

  std::printf("fenk-sim bereit: %s -> %s%s\n", opt.link.c_str(), pty.path.c_str(),
              opt.baud ? (" (" + std::to_string(opt.baud) + " bit/s)").c_str() : "");
  std::fflush(stdout);

  const auto char_time = opt.baud ? std::chrono::nanoseconds(9'000'000'000LL / opt.baud) : std::chrono::nanoseconds(0);
  std::string pending;
  Clock::time_point next_due = Clock::now();
  size_t logged = 0;
  bool running = true;

  auto handle_control = [&](const std::string& line) {
    if (line.empty()) return;
    switch (fenk::apply_control(core, line)) {
      case fenk::ControlResult::START_STOP:
        if (!pending.empty() || core.transfer().sending()) {
          pending.assign(1, '!');
          core.release_start_stop();
        } else if (!core.transfer().receiving()) {
          core.release_start_stop();  // no transfer under way: the key does nothing
        }
        break;
      case fenk::ControlResult::UNPLUG:
        pending.clear();
        pty.close_all();
        break;
      case fenk::ControlResult::PLUG:
        if (pty.master < 0 && pty.open_new()) make_link(opt.link, pty.path);
        break;
      case fenk::ControlResult::QUIT: running = false; break;
      case fenk::ControlResult::UNKNOWN: std::fprintf(stderr, "fenk-sim: unknown command: %s\n", line.c_str()); break;
      case fenk::ControlResult::DONE: break;
    }
    if (core.has_output()) pending += core.take_output();
    std::printf("ok %s\n", line.c_str());
    std::fflush(stdout);
  };

  // With --baud the PC's characters are taken at the line's pace too: each one only once the time
  // it needs on the line has passed since the one before. A line that has been quiet gives no
  // credit: the first character of the next command counts as arriving one character time after
  // it shows up.
  constexpr int IN_BATCH = 1;
  constexpr int QUIET_CHARS = 4;  // a late wake-up of up to this many character times is not a pause
  Clock::time_point in_due = Clock::now();  // when the next character has arrived
  auto input_allowed = [&](Clock::time_point now) -> size_t {
    if (!opt.baud) return SIZE_MAX;
    return now >= in_due ? static_cast<size_t>((now - in_due) / char_time) + 1 : 0;
  };

  while (running) {
    // A send from the RAM is formatted as it goes out: keep a little ahead of the line.
    if (pending.size() < 512 && core.has_output()) {
      if (pending.empty()) next_due = std::max(next_due, Clock::now());
      pending += core.take_output();
    }
    pollfd fds[4];
    int n = 0;
    fds[n++] = {sigfd, POLLIN, 0};
    int pty_i = -1, stdin_i = -1, fifo_i = -1;
    if (pty.master >= 0) {
      pty_i = n;
      fds[n++] = {pty.master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
    }
    if (stdin_open) {
      stdin_i = n;
      fds[n++] = {0, POLLIN, 0};
    }
    if (fifo_in.fd >= 0) {
      fifo_i = n;
      fds[n++] = {fifo_in.fd, POLLIN, 0};
    }
    timespec timeout{1, 0};
    timespec* tp = nullptr;
    auto now = Clock::now();
    if (run_due_set && !core.run_in_progress()) run_due_set = false;  // broken off by START/STOP
    if (run_due_set && now >= run_due) {
      run_due_set = false;
      core.finish_run();
      if (pending.empty()) next_due = std::max(next_due, now);
      pending += core.take_output();
      continue;
    }
    Clock::duration wait = Clock::duration::max();
    if (run_due_set) wait = run_due - now;
    if (!pending.empty() && opt.baud) {
      Clock::duration due = next_due > now ? next_due - now : Clock::duration(0);
      wait = std::min(wait, due);
      // Paced output is written by the clock, not by POLLOUT.
      if (pty_i >= 0 && due.count() > 0) fds[pty_i].events = POLLIN;
    }
    // CTS held low: over a pty the FENK says so by taking nothing, so the PC's output backs up.
    if (pty_i >= 0 && !core.cts()) fds[pty_i].events &= static_cast<short>(~POLLIN);
    if (pty_i >= 0 && core.cts() && input_allowed(now) == 0) {
      fds[pty_i].events &= static_cast<short>(~POLLIN);
      wait = std::min<Clock::duration>(wait, in_due + char_time * (IN_BATCH - 1) - now);
    }
    if (wait != Clock::duration::max()) {
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
      timeout = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
      tp = &timeout;
    }
    int r = ppoll(fds, static_cast<nfds_t>(n), tp, nullptr);
    if (r < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) break;  // SIGTERM / SIGINT / SIGHUP

    if (pty_i >= 0 && (fds[pty_i].revents & POLLIN)) {
      uint8_t buf[4096];
      auto arrived = Clock::now();
      if (opt.baud && in_due + char_time * QUIET_CHARS < arrived) in_due = arrived + char_time;
      size_t cap = std::min(sizeof buf, input_allowed(arrived));
      bool was_receiving = core.transfer().receiving();
      ssize_t got = cap > 0 ? read(pty.master, buf, cap) : 0;
      if (got > 0 && opt.baud) in_due += char_time * got;
      for (ssize_t i = 0; i < got; ++i) core.receive(buf[i]);
      if (was_receiving && !core.transfer().receiving()) {
        // The end of a transfer into the RAM, for whoever watches (the benchmark times it).
        std::printf("RAM empfangen: %llu Bytes%s\n", static_cast<unsigned long long>(core.transfer().stored()),
                    core.transfer().completed() ? "" : " (abgebrochen)");
        std::fflush(stdout);
      }
      if (core.run_in_progress() && !run_due_set) {
        run_due_set = true;
        run_due = Clock::now() + core.run_time();
      }
      if (core.has_output()) {
        if (pending.empty()) next_due = std::max(next_due, Clock::now());
        pending += core.take_output();
      }
      if (log) {
        for (; logged < core.commands().size(); ++logged) std::fprintf(log, "%s\n", core.commands()[logged].c_str());
        std::fflush(log);
      }
    }
    if (pty.master >= 0 && !pending.empty()) {
      size_t want = pending.size();
      now = Clock::now();
      if (opt.baud) {
        want = now >= next_due ? static_cast<size_t>((now - next_due) / char_time) + 1 : 0;
        if (want > pending.size()) want = pending.size();
      }
      if (want > 0) {
        ssize_t w = write(pty.master, pending.data(), want);
        if (w > 0) {
          pending.erase(0, static_cast<size_t>(w));
          if (opt.baud) next_due += char_time * w;
        } else if (w < 0 && errno == EAGAIN && opt.baud) {
          next_due = Clock::now() + char_time;  // the PC is not reading: no burst afterwards
        }
      }
    }
    if (stdin_i >= 0 && fds[stdin_i].revents) {
      stdin_open = stdin_in.read_more();
      std::string line;
      while (stdin_in.next(&line)) handle_control(line);
    }
    if (fifo_i >= 0 && fds[fifo_i].revents) {
      fifo_in.read_more();
      std::string line;
      while (fifo_in.next(&line)) handle_control(line);
    }
  }

  unlink(opt.link.c_str());
  if (!opt.control.empty() && fifo_in.fd >= 0) unlink(opt.control.c_str());
  if (fifo_keep >= 0) close(fifo_keep);
  pty.close_all();
  if (log) std::fclose(log);
  return 0;
}
