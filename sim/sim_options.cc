/*
 * Turns the argument list into a SimOptions and prints the usage text. One pass walks the
 * arguments: an option name takes the argument after it, which is stored as it stands or goes
 * through a parser or range check first. Fields are written as the pass goes, so after a false
 * return the struct may already hold the options before the bad one. That a link or a server was
 * asked for is checked after the pass, so the options may come in any order.
 */
#include "sim_options.h"

#include <cstdlib>

namespace fenk {
namespace {

constexpr size_t MAX_RAM = 16 * 1024 * 1024;

// A size in bytes, with K or M after it for KiB or MiB.
bool parse_size(const char* text, size_t* out) {
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: 0x100 is 256, and 010 is octal, so 8.
  unsigned long long v = std::strtoull(text, &end, 0);
  if (end == text) return false;
  if (*end == 'K' || *end == 'k') v *= 1024, ++end;
  else if (*end == 'M' || *end == 'm') v *= 1024 * 1024, ++end;
  // Nothing may follow the suffix, so 64KB is refused like 12x. On refusal *out keeps its old
  // value.
  if (*end != 0 || v == 0 || v > MAX_RAM) return false;
  *out = static_cast<size_t>(v);
  return true;
}

// Comma-separated names; empty ones are passed over.
std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> names;
  size_t pos = 0;
  // For "A,,B" the spans are 0-1, 2-2 (empty) and 3-4, where the list's end stands in for a comma;
  // pos is then 5, past the size of 4, and the loop ends.
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    if (comma == std::string::npos) comma = list.size();
    if (comma > pos) names.push_back(list.substr(pos, comma - pos));
    pos = comma + 1;
  }
  return names;
}

}  // namespace

bool parse_sim_options(int argc, const char* const* argv, SimOptions* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances i, so that the value is not read as an option next. It runs only once a name has
    // matched; its nullptr for a missing value sends the chain on to the last else, which refuses.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--link" && (v = value())) o->link = v;
    else if (a == "--control" && (v = value())) o->control = v;
    else if (a == "--rfc2217" && (v = value())) o->rfc2217 = v;
    else if (a == "--log" && (v = value())) o->log = v;
    else if (a == "--modem-lines" && (v = value())) o->modem_lines = v;
    else if (a == "--ram" && (v = value())) {
      if (!parse_size(v, &o->ram)) return false;
    } else if (a == "--baud" && (v = value())) {
      o->baud = std::atoi(v);
      if (o->baud < 50 || o->baud > 1000000) return false;
    } else if (a == "--run-ms" && (v = value())) {
      o->run_ms = std::atoi(v);
      if (o->run_ms < 0) return false;
    } else if (a == "--list-end" && (v = value())) {
      if (!parse_list_end(v, &o->list_end)) return false;
    } else if (a == "--user-list" && (v = value())) {
      std::vector<std::string> names = split_names(v);
      // Repeated --user-list options add up in order, whereas a repeated single-value option keeps
      // the last one.
      o->user_list.insert(o->user_list.end(), names.begin(), names.end());
    } else {
      return false;
    }
  }
  return !o->link.empty() || !o->rfc2217.empty();
}

void print_sim_usage(std::FILE* to) {
  std::fprintf(to,
               "usage: fenk-sim --link NAME [--ram SIZE[K|M]] [--user-list TYPE,TYPE,...] [--baud N]\n"
               "                [--run-ms N] [--list-end star|lf|crlf] [--control FIFO] [--log FILE]\n"
               "                [--modem-lines FILE] [--rfc2217 [ADDR:]PORT]\n"
               "  --link NAME     put a symlink NAME (e.g. COM1) to the simulator's pty here\n"
               "  --ram SIZE      FENK RAM size (default 256K)\n"
               "  --user-list     the user list at start (type names as in the chip list)\n"
               "  --baud N        pace every character to its time on a line of N bit/s\n"
               "  --run-ms N      a chip function takes N ms before the FENK answers\n"
               "  --list-end E    after a list's end mark '*': lf (default), crlf or star (nothing)\n"
               "  --control FIFO  read control commands from this named pipe (also from stdin)\n"
               "  --log FILE      append every command line received\n"
               "  --modem-lines FILE  CTS, DTR and RTS shared through FILE with a PC program run\n"
               "                  with the modem-line shim (tests)\n"
               "  --rfc2217 [ADDR:]PORT  serve the line as an RFC 2217 server (one client at a\n"
               "                  time; ADDR 127.0.0.1 unless given; PORT 0: any free port)\n");
}

}  // namespace fenk
