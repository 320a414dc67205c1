#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/break_reason.h"
#include "io/scoped_flag.h"
#include "platform/serial_port_posix.h"
#include "platform/trace_file.h"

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

// Hands as much of data to the file as goes in without waiting.
TraceWrite write_now(int fd, const char* data, size_t n) {
  TraceWrite w;
  while (w.taken < n) {
    ssize_t done = ::write(fd, data + w.taken, n - w.taken);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (done < 0) w.error = static_cast<unsigned long>(errno);
    if (done == 0) w.error = EIO;
    if (done <= 0) break;
    w.taken += static_cast<size_t>(done);
  }
  return w;
}

}  // namespace

TraceFile::TraceFile(std::string path, TraceFileLimits limits)
    : path_(std::move(path)), backlog_(std::move(limits)) {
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
  ScopedFlag appending(appending_);
  TraceBacklog::Outcome out =
      backlog_.append(text, [this](const char* data, size_t n) { return write_now(fd_, data, n); });
  if (out.stopped) return failure(EAGAIN);
  return out.error == 0 ? std::string() : failure(out.error);
}

void TraceFile::append_at_exit(std::string_view text) noexcept {
  if (fd_ < 0) return;
  // Nothing waits for a reader that takes no more; what waits stays untouched when the signal
  // interrupted an append that changes it.
  backlog_.write_at_exit(text, appending_.load(),
                         [this](const char* data, size_t n) { return write_now(fd_, data, n); });
}

}  // namespace talveros
