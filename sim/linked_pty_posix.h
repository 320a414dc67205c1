// The pty that the PC side opens as its serial port, under a symlink name (e.g. COM1) in the
// current directory. The simulator keeps a descriptor of the far side itself, so that the pty
// stays usable (and keeps its raw settings) between the PC program's opens.
#pragma once

#include <string>

namespace fenk {

class LinkedPty {
 public:
  explicit LinkedPty(std::string link) : link_(std::move(link)) {}
  ~LinkedPty();
  LinkedPty(const LinkedPty&) = delete;
  LinkedPty& operator=(const LinkedPty&) = delete;

  // A new pty, raw, with the link pointing to it; false when either fails (a message on stderr
  // where the link is at fault). A symlink of that name is replaced, any other file is left alone.
  bool plug();
  // The device disappears: the pty is closed, the link stays behind dangling.
  void unplug();
  bool plugged() const { return master_ >= 0; }
  // The simulator's end, non-blocking; -1 while unplugged.
  int master() const { return master_; }
  const std::string& path() const { return path_; }

 private:
  bool open_pty();
  bool make_link();

  std::string link_;
  std::string path_;
  int master_ = -1;
  int slave_ = -1;
  bool linked_ = false;  // the link is ours to remove on the way out
};

}  // namespace fenk
