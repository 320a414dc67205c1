/*
 * Reads the modem line state that the shim library shares through a file, and sets up the
 * environment that loads the shim into programs started while a Preload lives. The settings are
 * made in this process and inherited from it, so the destructor puts the old ones back.
 */
#include "testing/modem_line.h"

#include <cstdlib>
#include <fstream>

#include "modem_lines.h"

namespace talveros::testing {
namespace {

fenk::SharedModemLines read_state(const std::string& path) {
  // Zeroed first, so a missing file reads as lines not yet set and no output queued.
  fenk::SharedModemLines s{};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(&s), sizeof s);
  return s;
}

}  // namespace

std::optional<bool> ModemLine::pc_dtr_rts() const {
  uint32_t lines = read_state(state_).pc_lines;
  if (!(lines & fenk::PC_LINES_SET)) return std::nullopt;
  return (lines & fenk::PC_DTR) && (lines & fenk::PC_RTS);
}

long long ModemLine::queued_output() const {
  auto s = read_state(state_);
  return static_cast<long long>(s.written - s.taken);
}

ModemLine::Preload::Preload(const ModemLine& line, const std::string& tty) {
  std::string preload = MODEM_SHIM_LIBRARY;
  if (const char* before = std::getenv("LD_PRELOAD"); before && *before) preload += std::string(":") + before;
  // A sanitized program wants its runtime first among the libraries; the shim is not sanitized.
  std::string asan = "verify_asan_link_order=0";
  // Placed last, since a later option overrides an earlier one of the same name.
  if (const char* before = std::getenv("ASAN_OPTIONS"); before && *before) asan = std::string(before) + ":" + asan;
  set("LD_PRELOAD", preload);
  set("ASAN_OPTIONS", asan);
  set("TALVEROS_MODEM_TTY", tty);
  set("TALVEROS_MODEM_STATE", line.state_file());
}

void ModemLine::Preload::set(const char* name, const std::string& value) {
  const char* before = std::getenv(name);
  saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

ModemLine::Preload::~Preload() {
  // Undone in reverse, so a name set twice would end at its first value.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
    else unsetenv(it->first.c_str());
  }
}

}  // namespace talveros::testing
