// The file the line trace of a run goes to (--trace FILE). It is opened once, when the run starts,
// and kept open, so that the exit paths of a signal or a crash can still write to it; everything
// is appended, nothing in the file is ever overwritten.
//
// The trace must never hold up the line. On POSIX the file is written without blocking: a FIFO or
// pipe whose reader is slow gets what it takes, the rest waits in a bounded backlog for the next
// append; a reader that has taken nothing for stall_limit, or leaves more than backlog_limit
// untaken, has stopped: the append fails ("Leser nimmt nichts ab") and the trace is given up. On
// Windows the same holds for every handle (a file, a named pipe, a device): it is written with
// overlapped writes, one small one at a time, and the text behind a write the system has not
// finished waits in the same backlog.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/trace_backlog.h"

namespace talveros {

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
  TraceBacklog backlog_;
  std::atomic<bool> appending_{false};  // an append is under way (the backlog may be changing)
#ifdef _WIN32
  struct Overlapped;  // the write the system may not have finished yet, with its own copy
  std::unique_ptr<Overlapped> write_;
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The width of the message line.
inline constexpr size_t TRACE_MESSAGE_WIDTH = 76;

}  // namespace talveros
