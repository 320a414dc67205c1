// A flag raised for as long as an object lives, so that an exit path run from a signal or a crash
// knows that the code it interrupted was changing something it would otherwise write out.
#pragma once

#include <atomic>

namespace talveros {

class ScopedFlag {
 public:
  explicit ScopedFlag(std::atomic<bool>& flag) : flag_(flag) { flag_.store(true); }
  ~ScopedFlag() { flag_.store(false); }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  std::atomic<bool>& flag_;
};

}  // namespace talveros
