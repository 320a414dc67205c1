// The file menus' names as the system sees them: file names keep the case typed (they are
// case-sensitive here), and a system console is no output, whether the name was typed or came
// with a settings file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "frame/settings_file.h"
#include "platform/file_services_posix.h"
#include "screen/menu_ids.h"
#include "testing/child_process.h"
#include "testing/console_list.h"
#include "testing/file_menu_test_support.h"

namespace talveros {
namespace {

using FileMenuOutput = testing::FileMenuTest;

TEST_F(FileMenuOutput, SystemConsoleNamedInTheSettingsFileIsRefused) {
  int master = -1, slave = -1;
  char console_name[256];
  ASSERT_EQ(openpty(&master, &slave, console_name, nullptr, nullptr), 0);
  close(slave);
  fcntl(master, F_SETFL, O_NONBLOCK);
  dir.write_file("consoles", testing::console_line_for(console_name));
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

// out.hex is written as out.hex, beside an OUT.HEX that stays as it was; reading still finds a
// file whatever the case typed.
TEST_F(FileMenuOutput, NamesKeepTheCaseTyped) {
  const struct {
    int menu;
    const char* input_key;
    const char* output_key;
  } cases[] = {{MENU_BINARY, "3", "4"}, {MENU_INTEL, "3", "4"}, {MENU_SREC, "8", "9"}};
  for (const auto& c : cases) {
    dir.write_file("OUT.HEX", "old");
    keys_in(c.menu, std::string(c.output_key) + "out.hex\r2j");
    EXPECT_EQ(field_text(p.output_file), "out.hex") << c.menu;
    EXPECT_EQ(screen().text(24, 48, 8), "out.hex ") << c.menu;
    EXPECT_TRUE(exists("out.hex")) << c.menu << ": " << message();
    EXPECT_EQ(dir.read_file("OUT.HEX"), "old") << c.menu;

    unlink(dir.file("OUT.HEX").c_str());
    keys_in(c.menu, std::string(c.input_key) + "Out.HEX\r1");
    EXPECT_EQ(field_text(p.input_file), "Out.HEX") << c.menu;
    EXPECT_EQ(message().rfind("Einlesen beendet.", 0), 0u) << c.menu << ": " << message();
    unlink(dir.file("out.hex").c_str());
  }
}

// A write that fails on a full disk says so and leaves the old file as it was.
TEST_F(FileMenuOutput, FullDiskKeepsTheOldFileAndSaysSo) {
  const std::string old(10000, 'o');
  p.buf_start = 0;
  p.buf_end = 0xFFFF;
  set_field_text(p.output_file, "OUT.DAT");
  for (int menu : {MENU_BINARY, MENU_INTEL, MENU_SREC}) {
    dir.write_file("OUT.DAT", old);
    int result = testing::run_in_child([&] {
      testing::limit_file_size(4096);
      keys_in(menu, "2j");
      return message() == "Fehler beim Schreiben." ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "menu " << menu;
    EXPECT_EQ(dir.read_file("OUT.DAT"), old) << "menu " << menu;
  }
}

// A read-only output file (chmod a-w) is not replaced by any of the three menus: the write is not
// set up and the old file stays whole, as root and as a user (nobody, when the test is root).
TEST_F(FileMenuOutput, ReadOnlyOutputFileIsNotReplaced) {
  const std::string old(1000, 'o');
  p.buf_start = 0;
  p.buf_end = 0xFF;
  set_field_text(p.output_file, "OUT.DAT");
  const bool root = geteuid() == 0;
  for (bool as_user : {false, true}) {
    if (as_user && root) {
      ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    }
    for (int menu : {MENU_BINARY, MENU_INTEL, MENU_SREC}) {
      std::string what = std::string(as_user ? "a user" : "root") + ", menu " + std::to_string(menu);
      unlink("OUT.DAT");
      dir.write_file("OUT.DAT", old);
      if (as_user && root) {
        ASSERT_EQ(chown("OUT.DAT", 65534, 65534), 0);
      }
      ASSERT_EQ(chmod("OUT.DAT", 0444), 0);
      int result = testing::run_in_child([&] {
        if (as_user && root && !testing::drop_root()) return 254;
        keys_in(menu, "2j");
        return message() == "Fehler beim Einrichten der Datei." ? 0 : 1;
      });
      EXPECT_EQ(result, 0) << what;
      EXPECT_EQ(dir.read_file("OUT.DAT"), old) << what;
    }
  }
  ASSERT_EQ(chown(dir.path().c_str(), geteuid(), getegid()), 0);
}

}  // namespace
}  // namespace talveros
