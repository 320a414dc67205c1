/*
 * Takes figures on a running process from the text files under /proc, and gives the benchmarks
 * their settings and scratch directories. Each call reads its file afresh and keeps nothing, so a
 * caller measures an interval by subtracting two readings. A file that can't be opened yields
 * empty text, which the readers turn into -1; callers must check for that before subtracting.
 */
#include "support/proc_stats.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talveros::bench {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The number after "key:" in /proc/<pid>/status, or -1.
long status_field(pid_t pid, const char* key) {
  std::string text = read_text("/proc/" + std::to_string(pid) + "/status");
  // The leading newline ties the key to the start of a line; without it "voluntary_ctxt_switches"
  // would also match inside "nonvoluntary_ctxt_switches".
  std::string wanted = std::string("\n") + key + ":";
  size_t at = text.find(wanted);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + wanted.size(), nullptr, 10);
}

}  // namespace

long peak_rss_kib(pid_t pid) { return status_field(pid, "VmHWM"); }

long context_switches(pid_t pid) {
  long v = status_field(pid, "voluntary_ctxt_switches");
  long n = status_field(pid, "nonvoluntary_ctxt_switches");
  return v < 0 || n < 0 ? -1 : v + n;
}

double cpu_time_ms(pid_t pid) {
  std::string text = read_text("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold blanks; the fields are counted after its end.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Searching from the right copes with a name that holds ')' itself: in "7 (a) b) S 1" the text
  // after close + 2 starts at "S".
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Field 3 (state) is the first after the name; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  // The fields count clock ticks: at 100 ticks a second, 7 ticks are 70 ms.
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long long scheduled_ns(pid_t pid) {
  std::string text = read_text("/proc/" + std::to_string(pid) + "/schedstat");
  if (text.empty()) return -1;
  // The first number is the time on the CPU; strtoll stops at the blank after it.
  return std::strtoll(text.c_str(), nullptr, 10);
}

long env_long(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // The whole text must be a number: "20" gives 20, "20x" the fallback.
  return *end == '\0' ? value : fallback;
}

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/talveros-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // FTW_DEPTH visits the contents before their directory, which must be empty to be removed;
  // FTW_PHYS removes symbolic links themselves instead of following them.
  nftw(
      path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); },
      16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace talveros::bench
