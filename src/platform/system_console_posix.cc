/*
 * Compares character devices by the device number in st_rdev, so a symlink or a second node for
 * the same device gives the same answer. The text of the consoles list is parsed into device
 * numbers, and both the console check and the port refusal search that result. The list is read
 * again on every check and nothing is cached; only the default path is kept between calls.
 */
#include "platform/system_console_posix.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace talveros {
namespace {

constexpr unsigned VT_MAJOR = 4;  // tty0..tty63 are the virtual terminals, ttyS* from 64 on
constexpr unsigned VT_LAST_MINOR = 63;

const dev_t DEV_CONSOLE = makedev(5, 1);
const dev_t DEV_TTY = makedev(5, 0);
const dev_t DEV_PTMX = makedev(5, 2);

std::string g_consoles_file = "/proc/consoles";

// "major:minor" as the last column of a /proc/consoles line shows it; false when it is not one.
bool parse_numbers(std::string_view field, dev_t* out) {
  size_t colon = field.find(':');
  // Both sides of the colon need a digit: "4:64" gives 4 and 64, while ":64" and "4:" are refused.
  // A second colon fails the digit test below.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == field.size()) return false;
  unsigned long major_number = 0, minor_number = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    if (i == colon) continue;
    char c = field[i];
    if (c < '0' || c > '9') return false;
    unsigned long& part = i < colon ? major_number : minor_number;
    part = part * 10 + static_cast<unsigned long>(c - '0');
    if (part > 0xFFFFFFFFul) return false;
  }
  *out = makedev(major_number, minor_number);
  return true;
}

}  // namespace

std::vector<dev_t> console_devices_in(std::string_view text) {
  // Put in before any parsing, so an empty text still yields 5:1.
  std::vector<dev_t> devices = {DEV_CONSOLE};
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string_view::npos) continue;
    size_t b = line.find_first_of(" \t", a);
    std::string name(line.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
    size_t last_end = line.find_last_not_of(" \t\r");
    size_t last_start = line.find_last_of(" \t", last_end);
    last_start = last_start == std::string_view::npos ? 0 : last_start + 1;
    dev_t device;
    if (!parse_numbers(line.substr(last_start, last_end + 1 - last_start), &device)) {
      // Without numbers: the /dev entry of the name, looked up only.
      struct stat st;
      // A name with a slash, or a dot name, could lead the lookup out of /dev, so such a line is
      // skipped.
      if (name.find('/') != std::string::npos || name == "." || name == ".." ||
          stat(("/dev/" + name).c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        continue;
      device = st.st_rdev;
    }
    devices.push_back(device);
    // tty1 (4:1) also adds 4:0; ttyS0 (4:64) lies past the last virtual terminal and adds nothing
    // more.
    if (major(device) == VT_MAJOR && minor(device) <= VT_LAST_MINOR) devices.push_back(makedev(VT_MAJOR, 0));
  }
  return devices;
}

void set_system_consoles_file(std::string path) {
  g_consoles_file = path.empty() ? "/proc/consoles" : std::move(path);
}

std::vector<dev_t> system_console_devices(const char* consoles_file) {
  std::ifstream in(consoles_file ? consoles_file : g_consoles_file.c_str());
  std::stringstream text;
  // If the file did not open, nothing is inserted and the text stays empty.
  text << in.rdbuf();
  return console_devices_in(text.str());
}

bool is_console_device(const struct stat& st, const char* consoles_file) {
  if (!S_ISCHR(st.st_mode)) return false;
  std::vector<dev_t> consoles = system_console_devices(consoles_file);
  return std::find(consoles.begin(), consoles.end(), st.st_rdev) != consoles.end();
}

bool is_console_device(const std::string& path, const char* consoles_file) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && is_console_device(st, consoles_file);
}

PortRefusal port_refusal(const struct stat& st, const char* consoles_file) {
  if (!S_ISCHR(st.st_mode)) return PortRefusal::NONE;
  // Comes before the terminal checks, so a console the program also runs in is reported as
  // CONSOLE.
  if (is_console_device(st, consoles_file)) return PortRefusal::CONSOLE;
  if (st.st_rdev == DEV_PTMX) return PortRefusal::PTY_MASTER;
  if (st.st_rdev == DEV_TTY) return PortRefusal::OWN_TERMINAL;
  for (int fd : {0, 1, 2}) {
    struct stat mine;
    // isatty keeps a stream redirected to /dev/null from making /dev/null count as the program's
    // terminal.
    if (isatty(fd) && fstat(fd, &mine) == 0 && S_ISCHR(mine.st_mode) && mine.st_rdev == st.st_rdev)
      return PortRefusal::OWN_TERMINAL;
  }
  return PortRefusal::NONE;
}

}  // namespace talveros
