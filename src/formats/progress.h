// The address a long read or write reports every 16 records (on the message line in the menus;
// nowhere when the formats run without a screen).
#pragma once

#include <cstdint>
#include <functional>

namespace talveros {

using Progress = std::function<void(uint32_t address)>;

// Counts records and calls progress before the 17th record and every 16th after it.
class ProgressCounter {
 public:
  explicit ProgressCounter(const Progress& progress) : progress_(progress) {}
  void record(uint32_t address) {
    if (count_ == 16) {
      if (progress_) progress_(address);
      count_ = 0;
    }
    ++count_;
  }

 private:
  const Progress& progress_;
  int count_ = 0;
};

}  // namespace talveros
