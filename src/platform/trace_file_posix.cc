#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/serial_port_posix.h"
#include "platform/trace_file.h"
#include "serial/break_reason.h"

namespace talveros {
namespace {

const char* german_reason(int err) {
  switch (err) {
    case ENOSPC: return "Datentraeger voll";
    case EDQUOT: return "Kontingent erschoepft";
    case EISDIR: return "ein Verzeichnis";
    case EACCES:
    case EPERM: return "kein Zugriff";
    case EROFS: return "nur lesbar";
    case ENOENT:
    case ENOTDIR: return "Verzeichnis fehlt";
    case ENXIO: return "niemand liest";  // a FIFO without a reader
    case EAGAIN: return "Leser nimmt nichts ab";  // a FIFO or pipe whose reader stopped
    case EIO: return "Ein-/Ausgabefehler";
    default: return nullptr;
  }
}

// Writes as much of text as goes in without waiting; *done tells how much. 0, EAGAIN (the rest
// does not go in now) or the errno of the failure.
int write_some(int fd, const char* data, size_t n, size_t* done) {
  *done = 0;
  while (*done < n) {
    ssize_t w = ::write(fd, data + *done, n - *done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EWOULDBLOCK) return EAGAIN;
    if (w < 0) return errno;
    if (w == 0) return EIO;
    *done += static_cast<size_t>(w);
  }
  return 0;
}

// Marks the backlog as being changed for as long as it lives.
class Appending {
 public:
  explicit Appending(std::atomic<bool>& flag) : flag_(flag) { flag_.store(true); }
  ~Appending() { flag_.store(false); }

 private:
  std::atomic<bool>& flag_;
};

}  // namespace

TraceFile::TraceFile(std::string path, TraceFileLimits limits) : path_(std::move(path)), limits_(std::move(limits)) {
  // The system console would get the trace over its log: refused before anything is opened.
  if (is_system_console(path_)) {
    open_error_ = EPERM;
    return;
  }
  // Non-blocking for good: a FIFO nobody reads must not hold the start up, nor one whose reader
  // stops the line.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd_ < 0) open_error_ = static_cast<unsigned long>(errno);
}

TraceFile::~TraceFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string TraceFile::failure(unsigned long error) const {
  int err = static_cast<int>(error);
  const char* reason = german_reason(err);
  return reason_with_path("Protokolldatei nicht beschreibbar: ", path_,
                          std::string(" (") + (reason ? reason : std::strerror(err)) + ")", TRACE_MESSAGE_WIDTH);
}

std::string TraceFile::append(std::string_view text) {
  if (fd_ < 0) return failure(open_error_);
  Appending appending(appending_);
  size_t done = 0;
  if (!backlog_.empty()) {
    int err = write_some(fd_, backlog_.data(), backlog_.size(), &done);
    if (err != 0 && err != EAGAIN) return failure(static_cast<unsigned long>(err));
    bool moved = done > 0;
    backlog_.erase(0, done);
    if (moved) stalled_since_ = limits_.clock();
    if (!backlog_.empty()) {
      // The reader is behind: the new text waits behind the old, unless it has stopped.
      if (!moved && limits_.clock() - stalled_since_ >= limits_.stall_limit) return failure(EAGAIN);
      if (backlog_.size() + text.size() > limits_.backlog_limit) return failure(EAGAIN);
      backlog_.append(text);
      return {};
    }
  }
  int err = write_some(fd_, text.data(), text.size(), &done);
  if (err == EAGAIN) {
    if (text.size() - done > limits_.backlog_limit) return failure(EAGAIN);
    backlog_.assign(text.substr(done));
    stalled_since_ = limits_.clock();
    return {};
  }
  return err == 0 ? std::string() : failure(static_cast<unsigned long>(err));
}

void TraceFile::append_at_exit(std::string_view text) noexcept {
  if (fd_ < 0) return;
  size_t done = 0;
  // The backlog only when no append was interrupted while it changed it; nothing waits for a
  // reader that takes no more.
  if (!appending_.load() && !backlog_.empty() &&
      write_some(fd_, backlog_.data(), backlog_.size(), &done) != 0)
    return;
  write_some(fd_, text.data(), text.size(), &done);
}

}  // namespace talveros
