// The file the line trace of a run goes to (--trace FILE). It is opened once, when the run starts,
// and kept open, so that the exit paths of a signal or a crash can still write to it; everything
// is appended, nothing in the file is ever overwritten.
#pragma once

#include <string>
#include <string_view>

namespace talveros {

class TraceFile {
 public:
  // Opens path for appending, creating it when it is not there.
  explicit TraceFile(std::string path);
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
#endif
};

// The width of the message line.
inline constexpr size_t TRACE_MESSAGE_WIDTH = 76;

}  // namespace talveros
