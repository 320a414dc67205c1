// The system console known by its device numbers, not by its name: /dev/console, the devices the
// kernel lists in /proc/consoles (a server's serial console, say ttyS0 as 4:64) and a node of the
// same numbers made anywhere with mknod all lead to one device, whose output goes over the
// console's log. Nothing of the program is ever written there: not as a port, an output file, a
// printer or a trace. The checks only look paths up (stat); they never open anything.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace talveros {

// The device numbers of the system consoles listed in the text of /proc/consoles (each line's
// "major:minor" column; for a line without one, the numbers of its /dev entry), always with
// /dev/console's own (5:1), and with /dev/tty0's (4:0, the virtual terminal in front) when a
// virtual terminal is among them.
std::vector<dev_t> console_devices_in(std::string_view proc_consoles);
// The same read from a file (tests give a list of their own); a file that cannot be read lists
// none, and /dev/console still counts.
// nullptr: the list set below.
std::vector<dev_t> system_console_devices(const char* consoles_file = nullptr);

// The list the checks go by when none is given: /proc/consoles, unless a test sets another (an
// empty path restores it).
void set_system_consoles_file(std::string path);

// Whether the entry (links followed: a stat) is a character device that is a system console.
bool is_console_device(const struct stat& st, const char* consoles_file = nullptr);
bool is_console_device(const std::string& path, const char* consoles_file = nullptr);

// Why a character device cannot be the serial line to the FENK.
enum class PortRefusal {
  NONE,
  CONSOLE,       // a system console
  OWN_TERMINAL,  // the terminal the program runs in: /dev/tty, or the device on its stdin/stdout
  PTY_MASTER,    // the pty multiplexer (/dev/ptmx): opening it makes a new pty, no line
};
PortRefusal port_refusal(const struct stat& st, const char* consoles_file = nullptr);

}  // namespace talveros
