// The file the line trace of a run goes to (--trace FILE). It is opened once, when the run starts,
// and kept open, so that the exit paths of a signal or a crash can still write to it; everything
// is appended, nothing in the file is ever overwritten.
//
// The trace must never hold up the line. On POSIX the file is written without blocking: a FIFO or
// pipe whose reader is slow gets what it takes, the rest waits in a bounded backlog for the next
// append; a reader that has taken nothing for stall_limit, or leaves more than backlog_limit
// untaken, has stopped: the append fails ("Leser nimmt nichts ab") and the trace is given up. (On
// Windows the writes block; a trace there goes to a file.)
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace talveros {

struct TraceFileLimits {
  size_t backlog_limit = 1024 * 1024;
  std::chrono::milliseconds stall_limit{3000};
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};

class TraceFile {
 public:
  // Opens path for appending, creating it when it is not there.
  explicit TraceFile(std::string path, TraceFileLimits limits = {});
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Appends text whole. "" when it went in, else the text for the message line, which names the
  // file and the reason (German, at most TRACE_MESSAGE_WIDTH characters). A file that could not be
  // opened answers every append with the reason it could not.
  std::string append(std::string_view text);
  // The same for an exit path: async-signal-safe, no heap, reports nothing.
  void append_at_exit(std::string_view text) noexcept;

 private:
  std::string failure(unsigned long error) const;

  std::string path_;
  unsigned long open_error_ = 0;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
  TraceFileLimits limits_;
  std::string backlog_;                            // written text the reader has not taken yet
  std::chrono::steady_clock::time_point stalled_since_{};  // when the backlog last failed to shrink
  std::atomic<bool> appending_{false};             // backlog_ is being changed
#endif
};

// The width of the message line.
inline constexpr size_t TRACE_MESSAGE_WIDTH = 76;

}  // namespace talveros
