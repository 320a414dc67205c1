// The file menus' output names as the system sees them: a system console is no output, whether
// the name was typed or came with a settings file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/menu_ids.h"
#include "app/settings_file.h"
#include "formats/file_menu_test_support.h"
#include "platform/file_services_posix.h"

namespace talveros {
namespace {

using FileMenuOutput = testing::FileMenuTest;

TEST_F(FileMenuOutput, SystemConsoleNamedInTheSettingsFileIsRefused) {
  int master = -1, slave = -1;
  char console_name[256];
  ASSERT_EQ(openpty(&master, &slave, console_name, nullptr, nullptr), 0);
  close(slave);
  fcntl(master, F_SETFL, O_NONBLOCK);
  dir.write_file("consoles", std::string(console_name + 5) + "          -W- (EC p  )    136:0\n");
  set_output_consoles_file(dir.file("consoles"));

  ParamBlock saved;
  set_defaults(saved);
  set_field_text(saved.output_file, console_name);
  dir.write_file(SETTINGS_FILE, std::string(reinterpret_cast<const char*>(&saved), sizeof saved));
  ParamBlock loaded;
  load_settings(loaded);
  std::memcpy(p.output_file, loaded.output_file, sizeof p.output_file);

  for (int menu : {MENU_BINARY, MENU_INTEL, MENU_SREC}) {
    keys_in(menu, "2j");
    EXPECT_EQ(message(), "Fehler beim Einrichten der Datei.") << "menu " << menu;
  }
  set_output_consoles_file("/proc/consoles");
  char buf[64];
  EXPECT_EQ(read(master, buf, sizeof buf), -1) << "the console got data";
  close(master);
}

}  // namespace
}  // namespace talveros
