// What a trace file has not taken yet, and when its reader counts as stopped. The rule is the
// same on every system; only the way bytes are handed over without waiting differs, so each
// system's trace file gives that as write_now(data, n) -> TraceWrite.
#pragma once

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

// One try at handing bytes to the file without waiting.
struct TraceWrite {
  size_t taken = 0;         // bytes from the front that the system took
  unsigned long error = 0;  // the system's code of a failure; 0: the rest only does not go in now
};

class TraceBacklog {
 public:
  struct Outcome {
    bool stopped = false;     // the reader takes no more
    unsigned long error = 0;  // the system's code of a failure
    bool ok() const { return !stopped && error == 0; }
  };

  explicit TraceBacklog(TraceFileLimits limits) : limits_(std::move(limits)) {}

  // Appends text behind what waits: what waits goes first, then text, as far as the reader takes
  // them now; the rest waits. A reader that has taken nothing for the stall limit, or would leave
  // more than the backlog limit, has stopped.
  template <class WriteNow>
  Outcome append(std::string_view text, WriteNow&& write_now) {
    if (!waiting_.empty()) {
      TraceWrite w = write_now(waiting_.data(), waiting_.size());
      if (w.error != 0) return {false, w.error};
      waiting_.erase(0, w.taken);
      if (w.taken > 0) stalled_since_ = limits_.clock();
      if (!waiting_.empty()) {
        if (w.taken == 0 && limits_.clock() - stalled_since_ >= limits_.stall_limit) return {true, 0};
        if (waiting_.size() + text.size() > limits_.backlog_limit) return {true, 0};
        waiting_.append(text);
        return {};
      }
    }
    TraceWrite w = write_now(text.data(), text.size());
    if (w.error != 0) return {false, w.error};
    if (w.taken < text.size()) {
      if (text.size() - w.taken > limits_.backlog_limit) return {true, 0};
      waiting_.assign(text.substr(w.taken));
      stalled_since_ = limits_.clock();
    }
    return {};
  }

  // The same for an exit path, without the heap: what waits, then text, as far as they go in;
  // text is dropped where what waits does not go (it would come out of order), and what does not
  // go in is dropped. keep_waiting: an interrupted append may be changing what waits, which then
  // stays untouched.
  template <class WriteNow>
  void write_at_exit(std::string_view text, bool keep_waiting, WriteNow&& write_now) noexcept {
    if (!keep_waiting && !waiting_.empty()) {
      TraceWrite w = write_now(waiting_.data(), waiting_.size());
      waiting_.erase(0, w.taken);  // a shorter string needs no heap
      if (!waiting_.empty()) return;
    }
    write_now(text.data(), text.size());
  }

  size_t waiting() const { return waiting_.size(); }

 private:
  TraceFileLimits limits_;
  std::string waiting_;                                    // text the reader has not taken yet
  std::chrono::steady_clock::time_point stalled_since_{};  // when what waits last shrank
};

}  // namespace talveros
