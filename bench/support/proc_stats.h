// What /proc tells about a running process, and small helpers shared by the benchmarks.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace talveros::bench {

// Peak resident set size (VmHWM) in KiB; -1 if unreadable.
long peak_rss_kib(pid_t pid);
// User plus system CPU time (utime + stime) in milliseconds, at clock-tick resolution.
double cpu_time_ms(pid_t pid);
// Time on a CPU from the scheduler's statistics, in nanoseconds (finer than cpu_time_ms);
// -1 if the kernel does not provide it.
long long scheduled_ns(pid_t pid);
// Voluntary plus involuntary context switches: how often the process was woken or preempted.
long context_switches(pid_t pid);

// An integer from the environment, or fallback when unset or not a number.
long env_long(const char* name, long fallback);

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace talveros::bench
