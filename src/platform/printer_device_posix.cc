// The printer names on POSIX: working-directory entries, device files and the print queue.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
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

// Opens an existing path: a regular file for appending, anything else (FIFO, device) for writing.
// A FIFO without a reader does not make the program wait: it cannot be opened; the descriptor
// stays non-blocking, so that a reader that stops taking data holds the printout only until ESC.
// A system console (a server's serial console as COM1, say) would get the printout over its log:
// it is never opened.
std::unique_ptr<PrinterStream> open_path(const std::string& path, const PrinterPlaces& places, KeyWatch* keys) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return nullptr;
  if (S_ISCHR(st.st_mode) && is_system_console(path, places.consoles.c_str())) return nullptr;
  int fd;
  if (S_ISREG(st.st_mode)) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  } else {
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return nullptr;
  return std::make_unique<FdPrinter>(fd, keys);
}

std::unique_ptr<PrinterStream> open_first(const std::vector<std::string>& paths, const PrinterPlaces& places,
                                          KeyWatch* keys) {
  for (const std::string& path : paths) {
    if (auto printer = open_path(path, places, keys)) return printer;
  }
  return nullptr;
}

// Starts the queue command with the text pipe as its standard input and its own output thrown
// away (it must not write over the screen). A command that cannot be started opens nothing.
std::unique_ptr<PrinterStream> open_queue(const std::vector<std::string>& command, KeyWatch* keys) {
  if (command.empty()) return nullptr;
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int text[2], exec_error[2];
  if (pipe2(text, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(exec_error, O_CLOEXEC) != 0) {
    ::close(text[0]);
    ::close(text[1]);
    return nullptr;
  }
  pid_t pid = fork();
  if (pid == 0) {
    ::close(text[1]);
    ::close(exec_error[0]);
    int null = ::open("/dev/null", O_WRONLY);
    if (dup2(text[0], 0) < 0 || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    if (null > 2) ::close(null);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvp(argv[0], argv.data());
    int e = errno;
    ssize_t ignored = ::write(exec_error[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  ::close(text[0]);
  ::close(exec_error[1]);
  if (pid < 0) {
    ::close(text[1]);
    ::close(exec_error[0]);
    return nullptr;
  }
  int e = 0;
  ssize_t n;
  do {
    n = ::read(exec_error[0], &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  ::close(exec_error[0]);
  if (n != 0) {  // the command could not be started
    ::close(text[1]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
  }
  // Our end of the pipe is non-blocking: an lp that stops reading is given up with ESC.
  fcntl(text[1], F_SETFL, fcntl(text[1], F_GETFL) | O_NONBLOCK);
  return std::make_unique<QueuePrinter>(text[1], pid, keys);
}

}  // namespace

std::unique_ptr<PrinterStream> open_printer_device(std::string_view given, const PrinterPlaces& places,
                                                   KeyWatch* keys) {
  std::string name = printer_device_name(given);
  if (name.empty()) return nullptr;

  struct stat st;
  if (lstat(name.c_str(), &st) == 0) return open_path(name, places, keys);

  if (name == "PRN" || name == "LPT1") return open_queue(places.queue_command, keys);
  if (name == "LPT2") return open_first(places.lpt2, places, keys);
  if (name == "LPT3") return open_first(places.lpt3, places, keys);
  if (name == "COM1") return open_first(places.com1, places, keys);
  return open_first(places.com2, places, keys);
}

}  // namespace talveros
