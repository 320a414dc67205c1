/*
 * Opens a raw pty and points a symlink at its slave end; plugging in again after unplug() makes a
 * new pty and moves the link to it.
 */
#include "linked_pty_posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fenk {

LinkedPty::~LinkedPty() {
  // linked_ stays set across unplug(), so a link left dangling is removed too.
  if (linked_) unlink(link_.c_str());
  unplug();
}

bool LinkedPty::plug() {
  if (plugged()) return true;
  if (!open_pty()) {
    // The master may already be open when a later step fails; closing it keeps plugged() from
    // returning true.
    unplug();
    return false;
  }
  return make_link();
}

void LinkedPty::unplug() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  slave_ = master_ = -1;
}

bool LinkedPty::open_pty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
  const char* name = ptsname(master_);
  if (!name) return false;
  path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave_ < 0) return false;
  termios t;
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  return true;
}

bool LinkedPty::make_link() {
  linked_ = false;
  if (link_.empty()) return true;  // served another way (fenk-sim --rfc2217)
  struct stat st;
  // lstat sees the link itself, so a dangling one is found and replaced; stat would miss it and
  // symlink() would fail.
  if (lstat(link_.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "fenk-sim: %s exists and is not a symlink\n", link_.c_str());
      return false;
    }
    unlink(link_.c_str());
  }
  if (symlink(path_.c_str(), link_.c_str()) != 0) {
    std::fprintf(stderr, "fenk-sim: %s: %s\n", link_.c_str(), std::strerror(errno));
    return false;
  }
  linked_ = true;
  return true;
}

}  // namespace fenk
