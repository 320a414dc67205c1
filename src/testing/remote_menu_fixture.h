// The fixture of the remote-control menu tests: a started screen, the simulated FENK on the
// in-memory line, and the PC's chip lists filled from the FENK's catalogue and user list.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "frame/main_loop.h"
#include "model/app_state.h"
#include "remote/chip_lists.h"
#include "screen/console.h"
#include "testing/fenk_link.h"
#include "testing/screen_fixture.h"

namespace talveros::testing {

class RemoteMenuTest : public ScreenTest {
 protected:
  explicit RemoteMenuTest(fenk::FenkOptions options = {}) : fenk(std::move(options)) {
    start();
    load_lists();
  }

  static std::string name16(std::string name) {
    name.resize(16, ' ');
    return name;
  }
  static std::string micro(std::string name) {
    for (char& c : name)
      if (c == 'd') c = static_cast<char>(0xE6);
    return name;
  }

  // The tables as the list readers leave them.
  void load_lists() {
    std::string makers, types, users;
    for (const auto& group : fenk.core().catalog()) {
      makers += ':';
      types += ':';
      for (size_t m = 0; m < group.manufacturers.size(); ++m) {
        makers += name16(group.manufacturers[m].name);
        if (m > 0) types += ',';
        for (const auto& type : group.manufacturers[m].types) types += micro(name16(type.name));
      }
    }
    makers += '*';
    types += '*';
    for (const auto& ref : fenk.core().user_list())
      users += micro(name16(fenk::find_type(fenk.core().catalog(), ref)->name));
    users += '*';
    std::memset(&chip_lists, 0, sizeof chip_lists);
    remote_ready = 1;  // the lists are there: the remote-control menu only refreshes
    std::memcpy(chip_lists.manufacturer_table, makers.data(), makers.size());
    std::memcpy(chip_lists.type_table, types.data(), types.size());
    std::memcpy(chip_lists.user_list, users.data(), std::min(users.size(), sizeof chip_lists.user_list));
  }

  // Goes on from the menu state the last step left (after enter_menu or an earlier resume).
  void resume() {
    try {
      run_menu_passes(p);
    } catch (const ScriptEnded&) {
    }
    console().flush();
  }

  const std::vector<std::string>& commands() { return fenk.core().commands(); }
  // The commands since the last call.
  std::vector<std::string> take_commands() {
    std::vector<std::string> c = fenk.core().commands();
    fenk.core().clear_commands();
    return c;
  }
  fenk::ChipRef ref_of(const std::string& name) {
    fenk::ChipRef ref;
    EXPECT_TRUE(fenk::find_type_by_name(fenk.core().catalog(), name, &ref)) << name;
    return ref;
  }

  fenk::FenkLink fenk;
};

}  // namespace talveros::testing
