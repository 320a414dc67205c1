// fenk-sim's command line: what to link, how big the RAM is, the line's pace, the control and
// log files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "fenk_core.h"

namespace fenk {

struct SimOptions {
  std::string link;     // the symlink to the pty, e.g. COM1
  std::string rfc2217;  // [ADDR:]PORT to serve the line on as an RFC 2217 server
  std::string control;  // a named pipe for control commands (none: standard input only)
  std::string log;      // a file that every command line received is appended to
  std::string modem_lines;  // the file shared with the modem-line shim (none: a pty without them)
  size_t ram = 256 * 1024;
  int baud = 0;  // 0: unpaced
  int run_ms = 0;
  std::vector<std::string> user_list;  // type names, in order
  ListEnd list_end = ListEnd::LF;
};

// Reads argv[1..argc-1]; false when an option is unknown, lacks its value or has a value out of
// range, or neither --link nor --rfc2217 is given.
bool parse_sim_options(int argc, const char* const* argv, SimOptions* options);

void print_sim_usage(std::FILE* to);

}  // namespace fenk
