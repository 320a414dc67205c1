// Where fenk-sim's control commands come from (see control.h): its standard input and, with
// --control, a named pipe that any number of writers may open one after the other.
#pragma once

#include <string>

namespace fenk {

// Control lines from a descriptor, complete lines handed out one at a time.
class LineInput {
 public:
  explicit LineInput(int fd) : fd_(fd) {}
  int fd() const { return fd_; }
  // Reads what is there; false once the descriptor is at its end or fails.
  bool read_more();
  // The next complete line without its CR LF or LF; false when none is complete yet.
  bool next(std::string* line);

 private:
  int fd_;
  std::string buf_;
};

// The named pipe, made afresh at start and removed on the way out. The simulator holds a writer
// of its own open, so that the pipe does not read as ended between two writers.
class ControlFifo {
 public:
  // Makes and opens the pipe; read_fd() is -1 (and a message on stderr) when that fails.
  explicit ControlFifo(std::string path);
  ~ControlFifo();
  ControlFifo(const ControlFifo&) = delete;
  ControlFifo& operator=(const ControlFifo&) = delete;
  int read_fd() const { return read_fd_; }

 private:
  std::string path_;
  int read_fd_ = -1;
  int keep_writer_ = -1;
};

}  // namespace fenk
