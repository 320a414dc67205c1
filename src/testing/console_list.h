// A list of system consoles in the form of /proc/consoles, for tests that make a device of their
// own (a pty, a harmless node) stand in for the console.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

namespace talveros::testing {

// The line /proc/consoles would show for the character device at path (looked up, not opened):
// its name below /dev and its device numbers. "" when path is no character device.
inline std::string console_line_for(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return "";
  std::string name = path.rfind("/dev/", 0) == 0 ? path.substr(5) : path.substr(path.rfind('/') + 1);
  return name + "                -W- (EC p a)    " + std::to_string(major(st.st_rdev)) + ":" +
         std::to_string(minor(st.st_rdev)) + "\n";
}

}  // namespace talveros::testing
