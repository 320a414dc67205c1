#include "modem_lines_posix.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fenk {

ModemLinesFile::~ModemLinesFile() {
  if (lines_) munmap(lines_, sizeof *lines_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

bool ModemLinesFile::open(const std::string& path) {
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "fenk-sim: %s: %s\n", what.c_str(), std::strerror(errno));
    return false;
  };
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail(path);
  struct stat st;
  if (fstat(fd, &st) != 0 || (st.st_size < static_cast<off_t>(sizeof *lines_) && ftruncate(fd, sizeof *lines_) != 0)) {
    close(fd);
    return fail(path);
  }
  void* map = mmap(nullptr, sizeof *lines_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return fail(path);
  lines_ = static_cast<SharedModemLines*>(map);
  output_lost();  // whatever a PC wrote to an earlier pty is not waiting in this one

  wake_path_ = path + WAKE_SUFFIX;
  if (mkfifo(wake_path_.c_str(), 0600) != 0 && errno != EEXIST) return fail(wake_path_);
  // Opened for writing too, so that it never reads as ended when a PC side closes it.
  wake_fd_ = ::open(wake_path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (wake_fd_ < 0) return fail(wake_path_);
  return true;
}

void ModemLinesFile::drain_wakes() {
  char buf[64];
  while (read(wake_fd_, buf, sizeof buf) > 0) {
  }
}

}  // namespace fenk
