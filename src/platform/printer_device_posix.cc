// The printer names on POSIX: working-directory entries, device files and the print queue.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/device_write_posix.h"
#include "platform/printer_device.h"
#include "platform/serial_port_posix.h"

namespace talveros {
namespace {

constexpr size_t BUFFER_BYTES = 4096;

// A file, FIFO or device opened by path.
class FdPrinter : public PrinterStream {
 public:
  FdPrinter(int fd, KeyWatch* keys) : fd_(fd), keys_(keys) {
    buffer_.reserve(BUFFER_BYTES);
    // A serial line gets our bytes as they are: its output processing (LF to CR LF) would double
    // the CR of every line end. The line's own set-up comes back at close.
    if (isatty(fd_) && tcgetattr(fd_, &saved_tty_) == 0) {
      termios raw = saved_tty_;
      raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      restore_tty_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
    }
  }
  ~FdPrinter() override { FdPrinter::close(); }

  void write(std::string_view bytes) override {
    if (error_ || fd_ < 0) return;
    buffer_.append(bytes);
    if (buffer_.size() >= BUFFER_BYTES) flush();
  }

  void flush() override {
    if (fd_ < 0) return;
    if (!error_ && !buffer_.empty() && !write_watching_keys(fd_, buffer_.data(), buffer_.size(), keys_)) {
      error_ = true;
      given_up_ = errno == ECANCELED;
    }
    buffer_.clear();
  }

  void close() override {
    if (fd_ < 0) return;
    flush();
    if (restore_tty_) {
      // A printout given up leaves nothing queued for a line that takes no data.
      if (error_)
        tcflush(fd_, TCOFLUSH);
      else
        tcdrain(fd_);
      tcsetattr(fd_, TCSANOW, &saved_tty_);
    }
    if (::close(fd_) != 0 && errno != EINTR) error_ = true;
    fd_ = -1;
    finish();
  }

  bool error() const override { return error_; }

 protected:
  // What follows the close of the descriptor (the print queue waits for lp here).
  virtual void finish() {}
  bool error_ = false;
  bool given_up_ = false;  // the user ended a wait for the device with ESC

 private:
  int fd_;
  KeyWatch* keys_;
  std::string buffer_;
  termios saved_tty_{};
  bool restore_tty_ = false;
};

// The print queue: lp reading the text from a pipe.
class QueuePrinter final : public FdPrinter {
 public:
  QueuePrinter(int fd, pid_t pid, KeyWatch* keys) : FdPrinter(fd, keys), pid_(pid) {}
  ~QueuePrinter() override { close(); }

 private:
  void finish() override {
    if (pid_ <= 0) return;
    // A printout given up is no print job: lp ends without handing on what it got, and it need
    // not read to its end first.
    if (given_up_) kill(pid_, SIGTERM);
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    pid_ = -1;
    if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) error_ = true;
  }

  pid_t pid_;
};

// Why a path could not be opened, in the words of the message line.
std::string open_failure(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return path + " fehlt";
    case EACCES:
    case EPERM:
    case EROFS: return "kein Zugriff auf " + path;
    case EISDIR: return path + " ist ein Verzeichnis";
    case ENXIO: return path + ": niemand liest";  // a FIFO without a reader, a device not there
    case EBUSY: return path + " ist belegt";
    case ELOOP: return path + ": Verweise im Kreis";
    default: return path + " nicht zu oeffnen";
  }
}

// Opens an existing path: a regular file for appending, anything else (FIFO, device) for writing.
// A FIFO without a reader does not make the program wait: it cannot be opened; the descriptor
// stays non-blocking, so that a reader that stops taking data holds the printout only until ESC.
// A system console (a server's serial console as COM1, say) would get the printout over its log:
// it is never opened.
std::unique_ptr<PrinterStream> open_path(const std::string& path, const PrinterPlaces& places, KeyWatch* keys,
                                         std::string& why) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    struct stat link;
    why = errno == ENOENT && lstat(path.c_str(), &link) == 0 ? path + " verweist ins Leere" : open_failure(errno, path);
    return nullptr;
  }
  if (S_ISCHR(st.st_mode) && is_system_console(path, places.consoles.c_str())) {
    why = path + " ist die Systemkonsole";
    return nullptr;
  }
  int fd;
  if (S_ISREG(st.st_mode)) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  } else {
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    why = open_failure(errno, path);
    return nullptr;
  }
  return std::make_unique<FdPrinter>(fd, keys);
}

// The first of the places that opens. When none is there at all, the printer is not set up on
// this system; otherwise the reason of the first that is there and cannot be opened counts.
std::unique_ptr<PrinterStream> open_first(const std::string& name, const std::vector<std::string>& paths,
                                          const PrinterPlaces& places, KeyWatch* keys, std::string& why) {
  std::string first_reason;
  for (const std::string& path : paths) {
    std::string reason;
    if (auto printer = open_path(path, places, keys, reason)) return printer;
    struct stat st;
    if (first_reason.empty() && lstat(path.c_str(), &st) == 0) first_reason = reason;
  }
  why = first_reason.empty() ? "Drucker " + name + " nicht eingerichtet" : first_reason;
  return nullptr;
}

// The program file a command name stands for: the name itself when it holds a '/', else the
// first executable of that name on the PATH; "" when there is none.
std::string find_program(const std::string& command) {
  if (command.find('/') != std::string::npos) return access(command.c_str(), X_OK) == 0 ? command : "";
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string candidate = (dir.empty() ? "." : dir) + "/" + command;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) return "";
    dirs.remove_prefix(colon + 1);
  }
}

// Starts argv with in and out as its standard input and output (its errors thrown away, the
// signal set-up of a fresh program); the pid, or -1 when it could not be started (errno set).
pid_t spawn(const std::vector<std::string>& command, int in, int out, bool plain_locale) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int exec_error[2];
  if (pipe2(exec_error, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    ::close(exec_error[0]);
    int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || dup2(in < 0 ? null : in, 0) < 0 || dup2(out < 0 ? null : out, 1) < 0 || dup2(null, 2) < 0)
      _exit(127);
    if (null > 2) ::close(null);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (plain_locale) setenv("LC_ALL", "C", 1);  // the answer is read by the program
    execv(argv[0], argv.data());
    int e = errno;
    ssize_t ignored = ::write(exec_error[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  ::close(exec_error[1]);
  if (pid < 0) {
    ::close(exec_error[0]);
    return -1;
  }
  int e = 0;
  ssize_t n;
  do {
    n = ::read(exec_error[0], &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  ::close(exec_error[0]);
  if (n != 0) {  // the command could not be started
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = e;
    return -1;
  }
  return pid;
}

// The print service's own answer to whether printing can work now, from its status program beside
// lp (CUPS' lpstat -r -d: is the scheduler running, is there a default destination). "" when it
// says yes, when there is no such program, or when its answer is not one of the known ones: only
// a certain no keeps a printout from being tried.
std::string queue_not_ready(const std::string& name, const std::string& lp_program, const PrinterPlaces& places) {
  if (places.queue_probe.empty()) return "";
  std::string dir = lp_program.substr(0, lp_program.rfind('/') + 1);
  std::vector<std::string> probe = places.queue_probe;
  probe[0] = dir + probe[0];
  if (access(probe[0].c_str(), X_OK) != 0) return "";
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return "";
  pid_t pid = spawn(probe, -1, answer[1], true);
  ::close(answer[1]);
  std::string text;
  if (pid > 0) {
    // A server that does not answer must not hold the menu: the answer is waited for a while only.
    auto deadline = std::chrono::steady_clock::now() + places.probe_limit;
    char buf[512];
    while (text.size() < 4096) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd pfd{answer[0], POLLIN, 0};
      int r = left.count() > 0 ? poll(&pfd, 1, static_cast<int>(left.count())) : 0;
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        kill(pid, SIGKILL);
        text.clear();
        break;
      }
      ssize_t n = ::read(answer[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(answer[0]);
  if (text.find("scheduler is not running") != std::string::npos) return "kein Druckdienst: CUPS laeuft nicht";
  if (text.find("no system default destination") != std::string::npos ||
      text.find("non-existent destination") != std::string::npos)
    return "Drucker " + name + " nicht eingerichtet";
  return "";
}

// Starts the queue command with the text pipe as its standard input and its own output thrown
// away (it must not write over the screen). A command that cannot be started opens nothing.
std::unique_ptr<PrinterStream> open_queue(const std::string& name, const PrinterPlaces& places, KeyWatch* keys,
                                          std::string& why) {
  std::vector<std::string> command = places.queue_command;
  if (command.empty()) return nullptr;
  std::string program = find_program(command[0]);
  std::string shown = command[0].substr(command[0].rfind('/') + 1);
  if (program.empty()) {
    why = "kein Druckdienst: " + shown + " fehlt";
    return nullptr;
  }
  why = queue_not_ready(name, program, places);
  if (!why.empty()) return nullptr;
  command[0] = program;

  int text[2];
  if (pipe2(text, O_CLOEXEC) != 0) return nullptr;
  pid_t pid = spawn(command, text[0], -1, false);
  ::close(text[0]);
  if (pid < 0) {
    why = open_failure(errno, shown);
    ::close(text[1]);
    return nullptr;
  }
  // Our end of the pipe is non-blocking: an lp that stops reading is given up with ESC.
  fcntl(text[1], F_SETFL, fcntl(text[1], F_GETFL) | O_NONBLOCK);
  return std::make_unique<QueuePrinter>(text[1], pid, keys);
}

std::unique_ptr<PrinterStream> open_named(std::string_view given, const PrinterPlaces& places, KeyWatch* keys,
                                          std::string& why) {
  std::string name = printer_device_name(given);
  if (name.empty()) return nullptr;

  struct stat st;
  if (lstat(name.c_str(), &st) == 0) return open_path(name, places, keys, why);

  if (name == "PRN" || name == "LPT1") return open_queue(name, places, keys, why);
  if (name == "LPT2") return open_first(name, places.lpt2, places, keys, why);
  if (name == "LPT3") return open_first(name, places.lpt3, places, keys, why);
  if (name == "COM1") return open_first(name, places.com1, places, keys, why);
  return open_first(name, places.com2, places, keys, why);
}

}  // namespace

std::unique_ptr<PrinterStream> open_printer_device(std::string_view given, const PrinterPlaces& places,
                                                   KeyWatch* keys, std::string* why) {
  std::string reason;
  auto printer = open_named(given, places, keys, reason);
  if (!printer && why) *why = reason;
  return printer;
}

}  // namespace talveros
