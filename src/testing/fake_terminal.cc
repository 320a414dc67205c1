/*
 * One script queue holds all input: the scripting calls fill it, write slips further keys in once
 * an awaited text has appeared, and read takes from its front. Output goes both to a byte log,
 * searched by offset, and to the emulated screen.
 */
#include "testing/fake_terminal.h"

#include <cstring>

#include "screen/console.h"

namespace talveros::testing {

void FakeTerminal::type(std::string_view text) {
  for (char c : text) press(std::string_view(&c, 1));
}

void FakeTerminal::burst(std::initializer_list<std::string_view> pieces) {
  bool first = true;
  for (std::string_view piece : pieces) {
    script_.push_back({std::string(piece), !first, {}});
    first = false;
  }
}

void FakeTerminal::set_size(int rows, int cols) {
  size_ = {rows, cols};
  resized_ = true;
}

std::string FakeTerminal::take_output() {
  std::string out = output_.substr(taken_);
  taken_ = output_.size();
  return out;
}

void FakeTerminal::press_when_shown(std::string_view text, std::string_view sequence) {
  sightings_.push_back({std::string(text), std::string(sequence), output_.size()});
}

FakeTerminal::FakeTerminal(int rows, int cols)
    : screen_(rows, cols), size_{rows, cols}, clock_step_ms_(UPDATE_INTERVAL_MS) {}

int64_t FakeTerminal::clock_ms() const {
  clock_ms_ += clock_step_ms_;
  return clock_ms_;
}

void FakeTerminal::write(std::string_view bytes) {
  ++writes_;
  output_.append(bytes);
  screen_.feed(bytes);
  for (auto s = sightings_.begin(); s != sightings_.end();) {
    // The log is searched, not just the new bytes, so a text split over two writes is still found.
    if (output_.find(s->text, s->from) == std::string::npos) {
      ++s;
      continue;
    }
    // Arrives behind the keys already waiting.
    auto behind = script_.begin();
    while (behind != script_.end() && behind->pending) ++behind;
    // Inserting invalidates deque iterators, so the place is found afresh for each sighting; two
    // texts seen in one write queue their keys in the order they were registered.
    script_.insert(behind, {s->key, true, {}});
    s = sightings_.erase(s);
  }
}

size_t FakeTerminal::read(char* buf, size_t cap, int timeout_ms) {
  // Reads keep returning 0 without using up a key until take_resize clears the flag.
  if (resized_) return 0;
  // A short wait (the rest of an ESC sequence) finds only bytes that have already arrived.
  if (timeout_ms >= 0 && !input_pending()) return 0;
  while (!script_.empty() && script_.front().check) {
    auto check = std::move(script_.front().check);
    // Off the queue before it runs, so a check may script more keys, or throw without being run
    // again.
    script_.pop_front();
    check();
  }
  if (script_.empty()) throw ScriptEnded();
  Key key = std::move(script_.front());
  script_.pop_front();
  size_t n = key.bytes.size() < cap ? key.bytes.size() : cap;
  std::memcpy(buf, key.bytes.data(), n);
  return n;
}

bool FakeTerminal::input_pending() { return !script_.empty() && script_.front().pending; }

void FakeTerminal::discard_input() {
  while (!script_.empty() && script_.front().pending) script_.pop_front();
}

bool FakeTerminal::take_resize() {
  bool r = resized_;
  resized_ = false;
  return r;
}

}  // namespace talveros::testing
