/*
 * Gathers bytes from a descriptor into lines and makes the named pipe that can supply them. One
 * read may bring several lines, so next has to be called until it returns false.
 */
#include "control_input_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fenk {

bool LineInput::read_more() {
  char tmp[512];
  ssize_t n = read(fd_, tmp, sizeof tmp);
  if (n > 0) buf_.append(tmp, static_cast<size_t>(n));
  // EAGAIN and EINTR mean only that nothing came now; end of input and other errors give false.
  return n != 0 && !(n < 0 && errno != EAGAIN && errno != EINTR);
}

bool LineInput::next(std::string* line) {
  size_t nl = buf_.find('\n');
  if (nl == std::string::npos) return false;
  *line = buf_.substr(0, nl);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  buf_.erase(0, nl + 1);
  return true;
}

ControlFifo::ControlFifo(std::string path) : path_(std::move(path)) {
  unlink(path_.c_str());
  if (mkfifo(path_.c_str(), 0600) != 0) {
    std::fprintf(stderr, "fenk-sim: %s: %s\n", path_.c_str(), std::strerror(errno));
    return;
  }
  read_fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Opened after the reader, since a non-blocking open for writing fails while a pipe has no
  // reader.
  keep_writer_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

ControlFifo::~ControlFifo() {
  if (read_fd_ >= 0) {
    unlink(path_.c_str());
    close(read_fd_);
  }
  if (keep_writer_ >= 0) close(keep_writer_);
}

}  // namespace fenk
