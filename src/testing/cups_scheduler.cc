/*
 * Sets up a private cupsd in a temporary directory and plays the printer behind its queue, so that
 * a test can compare the bytes of each job. The constructor writes the configuration, opens a
 * loopback listener, starts a thread that collects jobs and then forks cupsd. Callers go on with
 * wait_ready, then add_raw_queue, then wait_for_jobs. A job travels from cupsd over one TCP
 * connection to the thread, which stores it in jobs_ under mutex_ and signals arrived_. The
 * destructor ends cupsd first, then the thread, and removes the directory last.
 */
#include "testing/cups_scheduler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talveros::testing {
namespace {

constexpr const char* CUPSD = "/usr/sbin/cupsd";
constexpr const char* LPADMIN = "/usr/sbin/lpadmin";

void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A file that cannot be opened reads as "", so log() also works before cupsd or lpadmin has
// written anything.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs argv without a shell, its output appended to log; the exit status (-1: not run).
int run(const std::vector<std::string>& args, const std::string& log) {
  // The pointers borrow the strings in args, which must outlive the execv call; execv needs the
  // null pointer at the end.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int null = open("/dev/null", O_RDONLY);
    // _exit leaves the test runner's exit handlers and buffered output, both copied by fork,
    // alone. A program that could not be started thus shows up as status 127.
    if (out < 0 || null < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string CupsScheduler::missing_programs() {
  std::string missing;
  for (const char* program : {CUPSD, LPADMIN, "/usr/bin/lp", "/usr/bin/lpstat"}) {
    // With lp and lpstat absent the list reads "/usr/bin/lp, /usr/bin/lpstat"; the separator is
    // left out before the first name.
    if (access(program, X_OK) != 0) missing += std::string(missing.empty() ? "" : ", ") + program;
  }
  return missing.empty() ? "" : missing + " not installed (packages cups, cups-client: tools/install-deps.sh test)";
}

CupsScheduler::CupsScheduler() {
  // A short path: the socket's name must fit a sockaddr_un.
  std::string pattern = (std::filesystem::temp_directory_path() / "talveros-cups-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no directory for the scheduler");
  dir_ = pattern;
  socket_ = dir_ + "/cups.sock";
  // The scheduler's own processes (the backend) run as its user lp and must reach the spool.
  chmod(dir_.c_str(), 0755);
  // These must exist before the fork below: the child opens its output file in log, and exits with
  // 127 if it can't.
  for (const char* sub : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log"})
    std::filesystem::create_directories(dir_ + "/" + sub);

  write_text(dir_ + "/cupsd.conf",
             "Listen " + socket_ +
                 "\n"
                 "LogLevel info\nBrowsing No\nBrowseLocalProtocols none\nDefaultAuthType None\nWebInterface No\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                 "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                 "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  write_text(dir_ + "/cups-files.conf", "ServerRoot " + dir_ + "/etc\nRequestRoot " + dir_ + "/spool\nTempDir " +
                                            dir_ + "/spool/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ +
                                            "/state\nErrorLog " + dir_ + "/log/error_log\nAccessLog " + dir_ +
                                            "/log/access_log\nPageLog " + dir_ + "/log/page_log\nPrintcap " + dir_ +
                                            "/etc/printcap\nFileDevice Yes\n");

  // The printer: a port on the loopback interface, each job one connection.
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // sin_port is still 0, so the kernel picks a free port and getsockname reads back which one.
  // Tests running side by side therefore don't collide.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      pipe2(stop_pipe_, O_CLOEXEC) != 0)
    throw std::runtime_error("no port for the printer");
  port_ = ntohs(addr.sin_port);
  // Started only now because the thread reads listener_ and stop_pipe_ without a lock; both have
  // to be final by then.
  catcher_ = std::thread([this] { listen_for_jobs(); });

  // Arguments and the log path are built before the fork: with a second thread running, the child
  // should not allocate memory, as another thread might have held the heap's lock.
  std::vector<std::string> args = {CUPSD, "-f", "-c", dir_ + "/cupsd.conf", "-s", dir_ + "/cups-files.conf"};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::string out = dir_ + "/log/cupsd.out";
  // If fork fails, pid_ is negative and wait_ready reports false at once.
  pid_ = fork();
  if (pid_ == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDONLY);
    if (fd < 0 || null < 0 || dup2(null, 0) < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(127);
    setsid();  // not in the test's process group: a key's signal in the pty does not reach it
    execv(argv[0], argv.data());
    _exit(127);
  }
}

CupsScheduler::~CupsScheduler() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    bool ended = false;
    // Up to 100 looks 50 ms apart give cupsd about 5 seconds to end by itself before it is killed.
    for (int i = 0; i < 100 && !ended; ++i) {
      ended = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended) usleep(50 * 1000);
    }
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (stop_pipe_[1] >= 0) {
    char stop = 1;
    // The byte is never read, so the pipe stays readable and wakes the thread in whichever of its
    // two polls it is waiting.
    ssize_t ignored = write(stop_pipe_[1], &stop, 1);
    (void)ignored;
  }
  // The join comes before the descriptors are closed, since the thread still polls them until it
  // returns.
  if (catcher_.joinable()) catcher_.join();
  for (int fd : {listener_, stop_pipe_[0], stop_pipe_[1]})
    if (fd >= 0) close(fd);
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

bool CupsScheduler::wait_ready(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped and its number may be reused, so the destructor must not signal
      // it.
      pid_ = -1;
      return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_.c_str());
    // A connection that succeeds is proof enough that cupsd is listening; no request is sent.
    bool up = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) close(fd);
    if (up) return true;
    usleep(20 * 1000);
  }
  return false;
}

int CupsScheduler::add_raw_queue(const std::string& name) {
  // No driver: the queue is raw and hands the job's bytes to the socket backend unchanged, which
  // sends them to the listener and ends the job when the listener has read them to their end.
  return run({LPADMIN, "-h", socket_, "-p", name, "-E", "-v",
              "socket://127.0.0.1:" + std::to_string(port_)},
             dir_ + "/log/lpadmin.out");
}

std::vector<std::string> CupsScheduler::wait_for_jobs(size_t count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is checked before waiting, so jobs that came earlier count and no signal is
  // missed. The result is every job so far, which can be more than count.
  arrived_.wait_for(lock, limit, [&] { return jobs_.size() >= count; });
  return jobs_;
}

std::string CupsScheduler::log() const {
  return read_text(dir_ + "/log/cupsd.out") + read_text(dir_ + "/log/error_log") + read_text(dir_ + "/log/lpadmin.out");
}

void CupsScheduler::listen_for_jobs() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stopping takes precedence over a connection that is waiting at the same moment.
    if (fds[1].revents) return;
    int job = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (job < 0) continue;
    std::string bytes;
    char buf[8192];
    for (;;) {
      pollfd in[2] = {{job, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      // After an interrupted poll both revents are still 0, so the loop simply polls again.
      if (poll(in, 2, -1) < 0 && errno != EINTR) break;
      // A job cut off by the stop is dropped, not stored half read.
      if (in[1].revents) {
        close(job);
        return;
      }
      if (!in[0].revents) continue;
      ssize_t n = read(job, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // The sender closing its side (0) marks the end of the job; a read error ends it too, with
      // the bytes received so far kept.
      if (n <= 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    close(job);
    // The lock is taken only once the job is complete, so a slow sender never blocks
    // wait_for_jobs.
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(bytes));
    arrived_.notify_all();
  }
}

}  // namespace talveros::testing
