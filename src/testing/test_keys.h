// Keys for the waits of the serial link in tests: a queue of pending keys, and a hook that runs
// each time the link looks (so that a key can turn up in the middle of a wait).
#pragma once

#include <deque>
#include <functional>

#include "io/key_watch.h"

namespace talveros::testing {

class TestKeys final : public KeyWatch, public WakeSource {
 public:
  bool key_pending() override {
    ++looks;
    if (on_look) on_look(looks);
    return !pending.empty();
  }
  KeyCode take_key() override {
    if (pending.empty()) return 0;
    KeyCode k = pending.front();
    pending.pop_front();
    ++taken;
    return k;
  }
  WakeSource* wake() override { return this; }
  bool signalled() override { return key_pending(); }
  void mark_busy() override { ++busy_marks; }

  std::deque<KeyCode> pending;
  std::function<void(int look)> on_look;
  int looks = 0;
  int taken = 0;
  int busy_marks = 0;
};

}  // namespace talveros::testing
