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
    case EIO: return "Ein-/Ausgabefehler";
    default: return nullptr;
  }
}

// Writes all of text; 0 or the errno of the failure.
int write_whole(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return EIO;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

}  // namespace

TraceFile::TraceFile(std::string path) : path_(std::move(path)) {
  // The system console would get the trace over its log: refused before anything is opened.
  if (is_system_console(path_)) {
    open_error_ = EPERM;
    return;
  }
  // Non-blocking only for the open itself: a FIFO nobody reads must not hold the start up.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    open_error_ = static_cast<unsigned long>(errno);
    return;
  }
  int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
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
  int err = write_whole(fd_, text.data(), text.size());
  return err == 0 ? std::string() : failure(static_cast<unsigned long>(err));
}

void TraceFile::append_at_exit(std::string_view text) noexcept {
  if (fd_ >= 0) write_whole(fd_, text.data(), text.size());
}

}  // namespace talveros
