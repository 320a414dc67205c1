// A FENK stand-in for tests of the exchange layers: it answers every CR with the next scripted
// reply, so a reply can hold anything at all (marks, control codes, cut-off windows).
#pragma once

#include <deque>
#include <string>

#include "testing/in_memory_serial.h"

namespace talveros::testing {

class ScriptedFenk : public SerialPeer {
 public:
  explicit ScriptedFenk(InMemorySerialDevice& line) : line_(line) { line_.attach(this); }
  ~ScriptedFenk() override { line_.attach(nullptr); }
  ScriptedFenk(const ScriptedFenk&) = delete;
  ScriptedFenk& operator=(const ScriptedFenk&) = delete;

  void on_byte(uint8_t byte) override {
    if (byte == '\r' && !replies.empty()) {
      line_.send_to_pc(replies.front());
      replies.pop_front();
    }
  }
  std::deque<std::string> replies;

 private:
  InMemorySerialDevice& line_;
};

}  // namespace talveros::testing
