// fenk-sim's side of the shared modem lines (modem_lines.h): the file mapped, the wake FIFO beside
// it read without blocking.
#pragma once

#include <string>

#include "modem_lines.h"

namespace fenk {

class ModemLinesFile {
 public:
  ModemLinesFile() = default;
  ~ModemLinesFile();
  ModemLinesFile(const ModemLinesFile&) = delete;
  ModemLinesFile& operator=(const ModemLinesFile&) = delete;

  // Creates (or takes over) the file and its wake FIFO; false with a message on stderr when
  // either cannot be made. The PC's lines in it are kept (a PC side may come first); its output
  // queue starts empty, as the pty is new.
  bool open(const std::string& path);
  bool is_open() const { return lines_ != nullptr; }

  void set_cts(bool on) { store(lines_->cts_off, on ? 0u : 1u); }
  bool pc_allows_sending() { return fenk::pc_allows_sending(load(lines_->pc_lines)); }
  // n bytes of the PC's output read.
  void taken(size_t n) { add(lines_->taken, n); }
  // A new pty: what the PC wrote to the old one is gone, and its output queue with it.
  void output_lost() { store(lines_->taken, load(lines_->written)); }
  // Readable when the PC has changed its lines; drain() takes the notices.
  int wake_fd() const { return wake_fd_; }
  void drain_wakes();

 private:
  SharedModemLines* lines_ = nullptr;
  int wake_fd_ = -1;
  std::string wake_path_;
};

}  // namespace fenk
