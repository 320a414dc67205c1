/*
 * Turns one line of text into a change of the simulated device's state. apply_control() carries
 * out most commands on the core itself, but for plug, unplug and quit it only returns a result for
 * the caller to act on. cts_drop() parses the timed and next-record forms of "cts off" separately,
 * and apply_control() uses it too.
 */
#include "control.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fenk {

ControlResult apply_control(FenkCore& core, const std::string& line) {
  std::istringstream in(line);
  std::string a, b, c;
  in >> a >> b >> c;
  ListEnd end;
  if (a == "chip" && b == "in") core.set_chip_inserted(true);
  else if (a == "chip" && b == "out") core.set_chip_inserted(false);
  else if (a == "chip" && b == "blank") core.set_chip_blank(true);
  else if (a == "chip" && b == "programmed") core.set_chip_blank(false);
  else if (a == "chip" && b == "reversed") core.set_chip_reversed(true);
  else if (a == "chip" && b == "upright") core.set_chip_reversed(false);
  else if (a == "fail" && b == "chip" && c.size() == 1) core.fail_next_run({0, c[0] == '-' ? ' ' : c[0]});
  else if (a == "fail" && b.size() == 1 && std::string("WNDSAM").find(b[0]) != std::string::npos)
    core.fail_next_run({b[0], 0});
  else if (a == "silent" && (b == "on" || b == "off")) core.set_silent(b == "on");
  else if (a == "hang" && (b == "on" || b == "off")) core.set_run_hangs(b == "on");
  else if (a == "socket" && !b.empty()) {
    ChipRef ref;
    if (!find_type_by_name(core.catalog(), b, &ref)) return ControlResult::UNKNOWN;
    core.set_socket_type(ref);
  }
  else if (a == "cts" && (b == "on" || b == "off") && c.empty()) core.set_cts(b == "on");
  else if (auto drop = cts_drop(line)) {
    // "cts off 500" drops CTS now, but nothing here raises it again; the delay is available from
    // cts_drop(). The record form leaves the core untouched and still reports DONE.
    if (!drop->in_next_record) core.set_cts(false);
  }
  else if (a == "late" && !b.empty() && b.find_first_not_of("0123456789") == std::string::npos && b.size() < 8)
    core.answer_late(std::chrono::milliseconds(std::stoi(b)));
  else if (a == "list-end" && parse_list_end(b, &end)) core.set_list_end(end);
  else if (a == "startstop") {
    core.press_start_stop();
    return ControlResult::START_STOP;
  } else if (a == "unplug") return ControlResult::UNPLUG;
  else if (a == "plug") return ControlResult::PLUG;
  else if (a == "quit") return ControlResult::QUIT;
  else if (a == "ram" && b == "save" && !c.empty()) {
    // The whole RAM into a file, for a test to compare with what was sent.
    std::FILE* f = std::fopen(c.c_str(), "wb");
    if (!f) return ControlResult::UNKNOWN;
    bool written = std::fwrite(core.ram().data(), 1, core.ram().size(), f) == core.ram().size();
    // fclose() comes first in the test so the file is closed even after a short write. Its result
    // counts because buffered bytes may fail only when they are flushed.
    if (std::fclose(f) != 0 || !written) return ControlResult::UNKNOWN;
  }
  else return ControlResult::UNKNOWN;
  return ControlResult::DONE;
}

std::optional<CtsDrop> cts_drop(const std::string& line) {
  std::istringstream in(line);
  std::string a, b, c, rest;
  // Exactly three words are accepted; a fourth makes the line invalid.
  if (!(in >> a >> b >> c) || a != "cts" || b != "off" || (in >> rest)) return {};
  if (c == "record") return CtsDrop{{}, true};
  char* end = nullptr;
  long ms = std::strtol(c.c_str(), &end, 10);
  // The whole word must be a number from 1 to 3600000, so "500x", "0" and "3600001" are refused.
  if (*end != 0 || ms <= 0 || ms > 3600 * 1000) return {};
  return CtsDrop{std::chrono::milliseconds(ms), false};
}

}  // namespace fenk
