// The fixture of the file menu tests: a started program in a fresh directory, the buffer's
// first bytes known, and a way to run a key script in one menu.
#pragma once

#include <unistd.h>

#include <string>

#include "model/app_state.h"
#include "testing/screen_fixture.h"

namespace talveros::testing {

class FileMenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    start();
    for (int i = 0; i < 0x20; ++i) pc_buffer.write(i, static_cast<uint8_t>(i + 1));
    p.buf_start = 0;
    p.buf_end = 2;
  }
  // Paints the menu, presses the keys (each character one key) and runs until they are used up.
  void keys_in(int menu, std::string_view keys) {
    term().type(keys);
    enter_menu(menu);
  }
  bool exists(const std::string& name) { return access(dir.file(name).c_str(), F_OK) == 0; }
};

}  // namespace talveros::testing
