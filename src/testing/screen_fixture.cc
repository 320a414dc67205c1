/*
 * Puts a console on a fake terminal behind the program's globals and steps the real menus until
 * ScriptEnded unwinds them. The globals keep the menu state, so a test can alternate between run()
 * and looking at the screen.
 */
#include "testing/screen_fixture.h"

#include "frame/main_loop.h"
#include "frame/startup.h"
#include "model/app_state.h"
#include "screen/console_key_watch.h"
#include "serial/serial_link.h"
#include "testing/fresh_state.h"

namespace talveros::testing {

ScreenTest::ScreenTest()
    : term_(std::make_unique<FakeTerminal>()), console_(std::make_unique<Console>(*term_)) {
  set_console(console_.get());
  set_defaults(p);
  start_from_fresh_state();
  register_all_menus();
  serial_link().use_keys(&console_key_watch());  // as start-up hands the keys to the link
}

ScreenTest::~ScreenTest() {
  // The link and the console pointer outlive the fixture, so both are detached before console_ is
  // destroyed.
  serial_link().use_keys(nullptr);
  set_console(nullptr);
}

void ScreenTest::start(int32_t max_buffer) { ASSERT_TRUE(start_up(p, max_buffer)); }

void ScreenTest::run() {
  try {
    // Later calls go on from the current menu instead of entering the main loop again.
    if (!loop_started_) {
      loop_started_ = true;
      run_main_loop(p);
    } else {
      run_menu_passes(p);
    }
  } catch (const ScriptEnded&) {
  }
  console().flush();
}

void ScreenTest::enter_menu(int id) {
  if (pc_buffer.size() == 0) start();
  current_menu = -1;  // no menu is current, so the first pass paints this one
  next_menu = static_cast<int16_t>(id);
  try {
    run_menu_passes(p);
  } catch (const ScriptEnded&) {
  }
  console().flush();
}

std::string ScreenTest::message() {
  std::string text = screen().text(21, 3, 76);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace talveros::testing
