#include "app/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace talveros {
namespace {

constexpr char kTempFile[] = ".PARAME.T21.tmp";

}  // namespace

void load_settings(ParamBlock& p) {
  int fd = ::open(SETTINGS_FILE, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    // A directory or a device of that name cannot be opened as a file on DOS either.
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    set_defaults(p);
    return;
  }
  std::memset(&p, 0, sizeof p);
  auto* dst = reinterpret_cast<char*>(&p);
  size_t got = 0;
  while (got < sizeof p) {
    ssize_t n = ::read(fd, dst + got, sizeof p - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of file or a read error: what was read stays
    got += static_cast<size_t>(n);
  }
  ::close(fd);
}

int save_settings(const ParamBlock& p) {
  int fd = ::open(kTempFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  const auto* src = reinterpret_cast<const char*>(&p);
  size_t done = 0;
  int err = 0;
  while (done < sizeof p) {
    ssize_t n = ::write(fd, src + done, sizeof p - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(kTempFile, SETTINGS_FILE) != 0) err = errno;
  if (err != 0) ::unlink(kTempFile);
  return err;
}

}  // namespace talveros
