// The fixture of in-process screen tests: a fresh working directory, a fake terminal rendered by
// libvterm, the shared state reset, and helpers to run a dialogue from a key script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/param_block.h"
#include "screen/console.h"
#include "testing/fake_terminal.h"
#include "testing/temp_dir.h"

namespace talveros::testing {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  // Start-up as the program does it (settings from the working directory, buffer, frame).
  void start(int32_t max_buffer = 0x80000);
  // Runs the main loop until the key script is used up; a later call goes on from the menu state
  // the previous one left (a dialogue cut off inside a handler is not resumed: use check()).
  void run();
  // Paints the menu with this id the way the main loop enters it, then runs the script.
  void enter_menu(int id);

  FakeTerminal& term() { return *term_; }
  VtermScreen& screen() { return term_->screen(); }
  std::string row(int r) { return screen().row(r); }
  // The text between columns 3 and 78 of the message line, trailing blanks removed.
  std::string message();

  ParamBlock p{};
  TempDir dir;

 private:
  std::unique_ptr<FakeTerminal> term_;
  std::unique_ptr<Console> console_;
  bool loop_started_ = false;
};

}  // namespace talveros::testing
